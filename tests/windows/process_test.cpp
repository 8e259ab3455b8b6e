#include "platform/process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "platform/win/win32.h"

namespace {

namespace fs = std::filesystem;
using platform::ChildProcess;

std::string cmd_exe() {
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    return platform::win::narrow(std::wstring(dir, n)) + "\\cmd.exe";
}

// A read of 0 bytes marks the end of the stream and stops the loop.
std::string drain(ChildProcess& child, ChildProcess::Stream stream) {
    std::string bytes;
    char buffer[4096];
    while (const std::size_t n = child.read(stream, buffer, sizeof buffer)) {
        bytes.append(buffer, n);
    }
    return bytes;
}

TEST(WindowsChildProcess, PipesBothStreamsAndGivesTheExitStatus) {
    // The blank before 1>&2 belongs to the echoed text, hence "err " with a blank below, while
    // "out" directly meets the ampersand.
    ChildProcess child({cmd_exe(), "/c", "echo out& echo err 1>&2& exit 3"});
    child.close_input();
    std::string out, err;
    {
        // Both streams are read at once, since a child blocked on a full pipe would never finish
        // the other. The jthread joins at the closing brace, so out is complete before it is
        // compared.
        std::jthread reader([&] { out = drain(child, ChildProcess::Stream::output); });
        err = drain(child, ChildProcess::Stream::error);
    }
    EXPECT_EQ(child.wait(), 3);
    EXPECT_EQ(out, "out\r\n");
    EXPECT_EQ(err, "err \r\n");
}

TEST(WindowsChildProcess, MissingProgramOrFolderIsProgramNotFound) {
    const fs::path here = fs::temp_directory_path();
    for (const fs::path& missing :
         {here / "no-such-program.exe", here / "no such folder" / "tesseract.exe"}) {
        const std::string path = platform::win::narrow(missing.wstring());
        try {
            ChildProcess child({path, "a b", "txt"});
            FAIL() << "started " << path;
        } catch (const platform::ProgramNotFound& e) {
            EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
        }
    }
}

// Windows says ERROR_BAD_NETPATH for a server that is not there and ERROR_BAD_NET_NAME for a
// share that is not there; wine, which has no network, says ERROR_BAD_DEV_TYPE for both.
TEST(WindowsChildProcess, MissingServerOrShareIsProgramNotFoundWhereTheSystemSaysSo) {
    struct Code {
        unsigned long code;
        bool not_found;
    };
    for (const Code& c : {Code{ERROR_FILE_NOT_FOUND, true}, Code{ERROR_PATH_NOT_FOUND, true},
                          Code{ERROR_INVALID_DRIVE, true}, Code{ERROR_BAD_NETPATH, true},
                          Code{ERROR_BAD_NET_NAME, true}, Code{ERROR_ACCESS_DENIED, false},
                          Code{ERROR_BAD_DEV_TYPE, false}, Code{ERROR_BAD_EXE_FORMAT, false}}) {
        EXPECT_EQ(platform::win::is_not_found(c.code), c.not_found) << c.code;
        const std::error_code code(static_cast<int>(c.code), platform::win::win32_category());
        EXPECT_EQ(code == std::errc::no_such_file_or_directory, c.not_found) << c.code;
    }
    for (const std::string path : {"\\\\nonexistent-server\\share\\tesseract.exe",
                                   "\\\\localhost\\no-such-share\\tesseract.exe"}) {
        try {
            ChildProcess child({path});
            FAIL() << "started " << path;
        } catch (const platform::ProgramNotFound& e) {
            EXPECT_TRUE(platform::win::is_not_found(e.code().value())) << e.what();
        } catch (const relay::OsError& e) {
            EXPECT_FALSE(platform::win::is_not_found(e.code().value())) << e.what();
        }
    }
}

TEST(WindowsChildProcess, FileThatIsNoProgramIsAnotherStartFailure) {
    const fs::path text = fs::temp_directory_path() / "relay_not_a_program.exe";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // start is tried.
    std::ofstream(text) << "just text";
    const std::string path = platform::win::narrow(text.wstring());
    try {
        ChildProcess child({path});
        FAIL() << "started " << path;
    } catch (const platform::ProgramNotFound& e) {
        FAIL() << "reported as missing: " << e.what();
    } catch (const relay::OsError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    fs::remove(text);
}

}  // namespace

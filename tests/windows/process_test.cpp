/*
 * Runs real programs through ChildProcess and checks their output, exit status and start failures.
 * cmd.exe serves as a child with known behaviour, and drain reads one of its streams to the end.
 * The other tests separate a program that is missing from one that exists but cannot run.
 */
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

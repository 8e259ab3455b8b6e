#include "platform/textfile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "base/error.h"
#include "platform/win/win32.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder whose name holds Vietnamese letters, so every path goes through the wide APIs.
class WindowsTextFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  (fs::path(u8"relay thư mục ").native() + std::to_wstring(GetCurrentProcessId()));
        // create_directory returns false for a folder that already exists, so one left by an
        // earlier process with the same id has to go first.
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directory(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string utf8(const fs::path& path) const { return platform::win::narrow(path.wstring()); }
    // Binary mode keeps each CR LF pair visible; text mode would turn it into a bare LF.
    static std::string bytes_of(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

TEST_F(WindowsTextFile, WritesCrLfInTheAnsiCodePageAndTruncates) {
    const fs::path file = folder_ / "1_commands.txt";
    {
        std::ofstream old(file, std::ios::binary);
        old << "an older and much longer content\r\n";
    }
    platform::TextFile text(utf8(file));
    text.write("09:05:07,buy,1.5\n09:05:08,sell,2\n");
    text.close();
    // The code page of wine under the C.UTF-8 locale is 1252, where all of these are ASCII.
    EXPECT_EQ(bytes_of(file), "09:05:07,buy,1.5\r\n09:05:08,sell,2\r\n");
}

TEST_F(WindowsTextFile, UnencodableTextFailsAndWritesNothing) {
    if (GetACP() == CP_UTF8) {
        GTEST_SKIP() << "the ANSI code page is UTF-8";
    }
    const fs::path file = folder_ / "1_commands.txt";
    platform::TextFile text(utf8(file));
    text.write("buy,1\n");
    try {
        // The bytes E1 BA A1 carry the bits 0001 111010 100001, which is U+1EA1, the code point
        // the message must name.
        text.write("09:05:07,mua \xe1\xba\xa1,1\n");
        FAIL() << "no error";
    } catch (const relay::Error& e) {
        EXPECT_EQ(relay::error_kind(e), "UnicodeEncodeError");
        EXPECT_NE(std::string(e.what()).find("U+1EA1"), std::string::npos) << e.what();
    }
    text.close();
    // Even the plain ASCII start of the failed line is absent: a text has to be converted whole
    // before any of it is written.
    EXPECT_EQ(bytes_of(file), "buy,1\r\n");
}

TEST_F(WindowsTextFile, OpenInAMissingFolderIsFileNotFound) {
    const fs::path file = folder_ / "gone" / "1_commands.txt";
    try {
        platform::TextFile text(utf8(file));
        FAIL() << "no error";
    } catch (const relay::OsError& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
        EXPECT_NE(std::string(e.what()).find(utf8(file)), std::string::npos) << e.what();
    }
}

TEST_F(WindowsTextFile, PathExistsForFilesAndFoldersOnly) {
    const fs::path file = folder_ / u8"lệnh.txt";
    std::ofstream(file) << "x";
    fs::create_directory(folder_ / u8"thư mục con");
    struct Case {
        fs::path path;
        bool exists;
    };
    // The last path lacks its parent folder as well, which must give false rather than an error.
    for (const Case& c :
         {Case{file, true}, Case{folder_ / u8"thư mục con", true}, Case{folder_, true},
          Case{folder_ / "missing.txt", false}, Case{folder_ / "missing" / "deeper.txt", false}}) {
        EXPECT_EQ(platform::path_exists(utf8(c.path)), c.exists) << utf8(c.path);
    }
}

}  // namespace

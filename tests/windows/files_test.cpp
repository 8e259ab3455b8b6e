#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/join.h"
#include "platform/file.h"
#include "platform/win/win32.h"
#include "support/windows.h"

namespace {

namespace fs = std::filesystem;

using WindowsFiles = relay_test::ScratchFolder;

TEST_F(WindowsFiles, ExclusiveCreateBinaryWriteListAndDelete) {
    const std::string base = relay::join_path(dir_, "tess_\xc4\x91\x61\x62\x63");
    auto file = platform::create_new_file(base);
    ASSERT_TRUE(file.has_value());
    // A taken name gives an empty result instead of an exception, here while the first handle is
    // still open.
    EXPECT_FALSE(platform::create_new_file(base).has_value());
    file->write("kept open");
    // Binary: line ends stay as they are.
    platform::write_binary_file(base + "_input.PNG", std::string("a\nb\r\n\0z", 7));
    EXPECT_EQ(platform::read_binary_file(base + "_input.PNG"), std::string("a\nb\r\n\0z", 7));
    file->close();
    EXPECT_EQ(platform::read_binary_file(base), "kept open");

    auto names = platform::list_directory(dir_);
    // The order of a listing is not relied on. After sorting, the base name comes first because it
    // is a prefix of the other.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tess_\xc4\x91\x61\x62\x63",
                                               "tess_\xc4\x91\x61\x62\x63_input.PNG"}));
    EXPECT_TRUE(platform::delete_file(base));
    EXPECT_FALSE(platform::delete_file(base));
    EXPECT_TRUE(platform::delete_file(base + "_input.PNG"));
    EXPECT_TRUE(platform::list_directory(dir_).empty());
}

TEST_F(WindowsFiles, FolderOfTheNameCountsAsTaken) {
    const std::string path = relay::join_path(dir_, "tess_taken");
    fs::create_directory(platform::win::widen(path));
    EXPECT_FALSE(platform::create_new_file(path).has_value());
}

TEST_F(WindowsFiles, MissingThingsAreFileNotFound) {
    const std::string missing = relay::join_path(dir_, "missing.txt");
    // The plus turns each lambda into a plain function pointer, giving the list one element type.
    // The third action creates a file in a folder that does not exist, which must throw and not
    // pass for a taken name.
    for (auto action : {+[](const std::string& p) { platform::read_binary_file(p); },
                        +[](const std::string& p) { platform::list_directory(p); },
                        +[](const std::string& p) { platform::create_new_file(p + "\\x"); }}) {
        try {
            action(missing);
            FAIL() << "no error";
        } catch (const relay::OsError& e) {
            // Compares with the portable condition, not with one particular Windows error number.
            EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
        }
    }
}

TEST_F(WindowsFiles, RelativePathsAreMadeAbsoluteAsTheSystemDoes) {
    const std::string drive = dir_.substr(0, 2);
    ASSERT_EQ(drive[1], ':') << dir_;
    ASSERT_NE(drive, "Q:");
    relay_test::Surroundings around;
    around.chdir(dir_);
    // The current folder of drive Q:, kept in the environment as the command shell keeps it.
    around.set(L"=Q:", L"Q:\\work");
    struct Case {
        std::string path, absolute;
    };
    for (const Case& c :
         {Case{"C:\\Temp", "C:\\Temp"}, Case{"c:/tmp", "c:/tmp"},
          Case{"\\\\server\\share", "\\\\server\\share"}, Case{"Temp", dir_ + "\\Temp"},
          Case{"\\Temp", drive + "\\Temp"}, Case{drive + "Temp", dir_ + "\\Temp"},
          Case{"Q:Temp", "Q:\\work\\Temp"}, Case{"R:Temp", "R:\\Temp"}}) {
        EXPECT_EQ(platform::absolute_path(c.path), c.absolute) << c.path;
    }
}

TEST(WindowsEnvironment, ReadsWideValuesAndTellsUnsetApart) {
    SetEnvironmentVariableW(L"RELAY_TEST_VALUE", L"th\u01b0 m\u1ee5c");
    EXPECT_EQ(platform::environment_variable("RELAY_TEST_VALUE"), "th\xc6\xb0 m\xe1\xbb\xa5\x63");
    // A null value removes the variable, so the lookup must give nullopt and not an empty string.
    SetEnvironmentVariableW(L"RELAY_TEST_VALUE", nullptr);
    EXPECT_EQ(platform::environment_variable("RELAY_TEST_VALUE"), std::nullopt);
}

}  // namespace

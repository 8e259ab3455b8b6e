#include "base/join.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct JoinCase {
    const char* folder;
    const char* expected;
};

TEST(JoinRule, WindowsKeepsTheFolderTextAndAddsOneBackslash) {
    // The folder text is kept as typed, so mixed separators are expected: "D:/Terminal" style
    // folders gain a backslash, while "D:/" already ends in a separator and gains nothing.
    const JoinCase cases[] = {
        {"D:/Terminal/MQL5/Files", "D:/Terminal/MQL5/Files\\1_commands.txt"},
        {"D:/", "D:/1_commands.txt"},
        {"C:", "C:1_commands.txt"},
        {"C:\\", "C:\\1_commands.txt"},
        {"D:\\Terminal\\MQL5\\Files", "D:\\Terminal\\MQL5\\Files\\1_commands.txt"},
        {"D:/Terminal/", "D:/Terminal/1_commands.txt"},
        // Only a letter and a colon make a bare drive.
        {"CD:", "CD:\\1_commands.txt"},
        {"C:x", "C:x\\1_commands.txt"},
        {"", "1_commands.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relay::join_windows(c.folder, "1_commands.txt"), c.expected) << c.folder;
    }
}

TEST(JoinRule, PosixAddsOneSlashUnlessThereIsOne) {
    // An empty folder adds no slash, since "/1_commands.txt" would point at the root instead of a
    // relative file.
    const JoinCase cases[] = {
        {"/", "/1_commands.txt"},
        {"/a/b", "/a/b/1_commands.txt"},
        {"/a/b/", "/a/b/1_commands.txt"},
        // Neither a drive nor a backslash means anything here.
        {"C:", "C:/1_commands.txt"},
        {"/a\\", "/a\\/1_commands.txt"},
        {"", "1_commands.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relay::join_posix(c.folder, "1_commands.txt"), c.expected) << c.folder;
    }
}

TEST(JoinRule, ThePlatformRuleIsUsed) {
#ifdef _WIN32
    EXPECT_EQ(relay::join_path("D:/Files", "x.txt"), "D:/Files\\x.txt");
#else
    EXPECT_EQ(relay::join_path("/a/b", "x.txt"), "/a/b/x.txt");
#endif
}

}  // namespace

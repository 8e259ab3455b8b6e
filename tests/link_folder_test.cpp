#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/error.h"
#include "link/folder.h"
#include "relay/state.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using relay_test::read_file;

class Connection : public ::testing::Test {
  protected:
    void SetUp() override {
        relay::reset_state();
        relay::last_command = "buy,1.5";
    }
    void TearDown() override { relay::reset_state(); }

    std::string connect() {
        ::testing::internal::CaptureStdout();
        try {
            relay::create_file();
        } catch (...) {
            // On failure the output is stored before rethrowing, so a test can check that no
            // success message was printed.
            printed_ = ::testing::internal::GetCapturedStdout();
            throw;
        }
        return printed_ = ::testing::internal::GetCapturedStdout();
    }

    relay_test::TempDir dir_;
    std::string printed_;
};

TEST_F(Connection, WithoutAFolderItSaysSoAndTouchesNothing) {
    relay::file_path.clear();
    EXPECT_EQ(connect(), "Chưa kết nối EA!!\n");
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(Connection, CreatesOrEmptiesTheCommandFileEachPress) {
    const fs::path file = dir_ / "1_commands.txt";
    relay::file_path = relay_test::text_of(file);
    EXPECT_EQ(connect(), "EA đã được kết nối\n");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);

    std::ofstream(file) << "10:00:00,buy,1.5\n";
    EXPECT_EQ(connect(), "EA đã được kết nối\n");
    EXPECT_EQ(read_file(file), "");
    EXPECT_EQ(relay::last_command, "buy,1.5");
}

TEST_F(Connection, AFolderGoneSinceTheChoiceIsAnErrorWithoutTheMessage) {
    const std::string path = relay_test::text_of(dir_ / "gone" / "1_commands.txt");
    relay::file_path = path;
    EXPECT_THROW(connect(), relay::OsError);
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(relay::file_path, path);
    EXPECT_EQ(relay::last_command, "buy,1.5");
}

}  // namespace

// The folder choice inside a real Tk, with the directory chooser replaced by a stand-in that
// records how it was called and answers what the test tells it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "link/companion.h"
#include "link/folder.h"
#include "link/setup_window.h"
#include "relay/state.h"
#include "support/files.h"

namespace fs = std::filesystem;
using relay_test::lines_of;

namespace {

class FolderChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        relay::reset_state();
        tk_ = std::make_unique<relay::Toolkit>();
        relay::root = relay::Toplevel(tk_.get(), ".");
        relay::open_file_creation_window();
        tk_->call({"proc", "tk_chooseDirectory", "args",
                   "lappend ::chooser_calls $args; return $::chooser_answer"});
        tk_->call({"set", "::chooser_calls", ""});
    }
    void TearDown() override {
        relay::reset_state();
        tk_.reset();
    }

    // One press of "Chọn thư mục" whose chooser returns answer; gives the console lines.
    std::vector<std::string> choose(const std::string& answer) {
        tk_->call({"set", "::chooser_answer", answer});
        ::testing::internal::CaptureStdout();
        try {
            relay::choose_directory();
        } catch (...) {
            printed_ = ::testing::internal::GetCapturedStdout();
            throw;
        }
        printed_ = ::testing::internal::GetCapturedStdout();
        return lines_of(printed_);
    }

    std::string field() { return tk_->call({relay::file_path_entry, "get"}); }

    std::unique_ptr<relay::Toolkit> tk_;
    std::string printed_;
};

TEST_F(FolderChoice, SetsAndShowsThePathAndCancelChangesNothing) {
    relay_test::TempDir dir;
    tk_->call({relay::file_path_entry, "insert", "0", "typed by the user"});

    EXPECT_TRUE(choose("").empty());
    EXPECT_EQ(relay::file_path, "");
    EXPECT_EQ(field(), "typed by the user");

    const std::vector<std::string> lines = choose(dir.path().string());
    const std::string expected = dir.path().string() + "/1_commands.txt";
    EXPECT_EQ(relay::file_path, expected);
    EXPECT_EQ(field(), expected);
    ASSERT_EQ(lines.size(), relay::file_names.size());
    EXPECT_EQ(lines.front(), "1_buy.txt đã được tạo.");
    EXPECT_EQ(lines.back(), "1_candlestick.txt đã được tạo.");
    EXPECT_FALSE(fs::exists(expected));  // the command file waits for "Kết nối EA"

    // Cancelling later keeps the earlier choice; choosing again makes nothing new.
    tk_->call({relay::file_path_entry, "insert", "end", "x"});
    EXPECT_TRUE(choose("").empty());
    EXPECT_EQ(relay::file_path, expected);
    EXPECT_EQ(field(), expected + "x");
    EXPECT_TRUE(choose(dir.path().string()).empty());
    EXPECT_EQ(field(), expected);

    // The chooser was opened each time without any option.
    EXPECT_EQ(tk_->call({"set", "::chooser_calls"}), "{} {} {} {}");
}

TEST_F(FolderChoice, AFailingCompanionFileLeavesThePathSetAndShown) {
    relay_test::TempDir dir;
    fs::create_symlink(dir / "missing" / "x", dir / "stoploss.txt");
    const std::string chosen = dir.path().string() + "/";

    EXPECT_THROW(choose(chosen), relay::OsError);
    EXPECT_EQ(lines_of(printed_).size(), 4u);
    EXPECT_EQ(relay::file_path, chosen + "1_commands.txt");
    EXPECT_EQ(field(), chosen + "1_commands.txt");
}

}  // namespace

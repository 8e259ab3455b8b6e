#include "link/companion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "relay/extract.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// The companion files' names and the random contents' actions, in table order.
const std::vector<std::string> kFileNames = {
    "1_buy.txt",          "sell.txt",         "order.txt",      "limit.txt",
    "stoploss.txt",       "3_takeprofit.txt", "2_hedging.txt",  "3_leverage.txt",
    "margin.txt",         "spread.txt",       "pip.txt",        "lot.txt",
    "1_signal.txt",       "strategy.txt",     "2_trend.txt",    "1_breakout.txt",
    "resistance.txt",     "support.txt",      "volatility.txt", "position.txt",
    "riskmanagement.txt", "slippage.txt",     "liquidity.txt",  "execution.txt",
    "1_entry.txt",        "exit.txt",         "1_broker.txt",   "2_chart.txt",
    "indicator.txt",      "1_candlestick.txt"};
const std::vector<std::string> kActions = {"buy", "long", "closelongshort", "sell", "short"};

// Numbers are compared as text, so "0.1" would not count as "0.10".
const std::set<std::string> kNumbers = {"0.01", "0.02", "0.03", "0.04", "0.05",
                                        "0.06", "0.07", "0.08", "0.09", "0.10"};

bool is_command_text(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    const std::string action = text.substr(0, comma);
    bool known = false;
    for (const std::string& a : kActions) {
        known = known || a == action;
    }
    return known && kNumbers.count(text.substr(comma + 1)) == 1;
}

using relay_test::lines_of;
using relay_test::read_file;

std::vector<std::string> announcements(std::size_t from, std::size_t to) {
    std::vector<std::string> lines;
    for (std::size_t i = from; i < to; ++i) {
        lines.push_back(kFileNames[i] + " đã được tạo.");
    }
    return lines;
}

class CompanionFiles : public ::testing::Test {
  protected:
    // Runs the step on the folder and returns its console lines.
    std::vector<std::string> create() { return create_in(dir_.path()); }
    std::vector<std::string> create_in(const fs::path& folder) {
        ::testing::internal::CaptureStdout();
        try {
            relay::create_additional_files(relay_test::text_of(folder));
        } catch (...) {
            printed_ = ::testing::internal::GetCapturedStdout();
            throw;
        }
        printed_ = ::testing::internal::GetCapturedStdout();
        return lines_of(printed_);
    }

    relay_test::TempDir dir_;
    std::string printed_;
};

// Decimal ties are decided by the stored binary value: 0.045 is held slightly below the tie and
// gives 0.04, while 0.095 is held slightly above and gives 0.10.
TEST(TwoDecimals, RoundsTheExactDoubleWithAFullStop) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.015, "0.01"},  // the double lies just below the halfway point
        {0.025, "0.03"},  // and this one just above it
        {0.095, "0.10"}, {0.1, "0.10"}, {0.01, "0.01"}, {0.045, "0.04"}, {0.0999999, "0.10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relay::two_decimals(c.value), c.text) << c.value;
    }
}

TEST(RandomContent, IsOneCommandTextAndReachesEveryActionAndNumber) {
    std::set<std::string> seen_actions, seen_numbers;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = relay::generate_random_content();
        ASSERT_TRUE(is_command_text(text)) << text;
        // ... and a line that the command extraction keeps as it stands.
        ASSERT_EQ(relay::extract_valid_trades(text, [] { return std::string("12:00:00"); }),
                  std::vector<std::string>{"12:00:00," + text});
        const auto comma = text.find(',');
        seen_actions.insert(text.substr(0, comma));
        seen_numbers.insert(text.substr(comma + 1));
    }
    EXPECT_EQ(seen_actions, std::set<std::string>(kActions.begin(), kActions.end()));
    EXPECT_EQ(seen_numbers, kNumbers);
}

TEST_F(CompanionFiles, AnEmptyFolderGetsAllThirtyInTableOrder) {
    EXPECT_EQ(create(), announcements(0, kFileNames.size()));
    for (const std::string& name : kFileNames) {
        const std::string content = read_file(dir_ / name);
        EXPECT_TRUE(is_command_text(content)) << name << ": " << content;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()),
              static_cast<long>(kFileNames.size()));
}

TEST_F(CompanionFiles, WhateverExistsIsLeftAloneAndSkippedQuietly) {
    std::ofstream(dir_ / "sell.txt") << "keep me";
    std::ofstream(dir_ / "lot.txt");  // empty
    fs::create_directory(dir_ / "2_trend.txt");

    std::vector<std::string> expected;
    for (const std::string& name : kFileNames) {
        if (name != "sell.txt" && name != "lot.txt" && name != "2_trend.txt") {
            expected.push_back(name + " đã được tạo.");
        }
    }
    EXPECT_EQ(create(), expected);
    EXPECT_EQ(read_file(dir_ / "sell.txt"), "keep me");
    EXPECT_EQ(read_file(dir_ / "lot.txt"), "");
    EXPECT_TRUE(fs::is_directory(dir_ / "2_trend.txt"));

    const std::string before = read_file(dir_ / "1_buy.txt");
    EXPECT_TRUE(create().empty());
    EXPECT_EQ(read_file(dir_ / "1_buy.txt"), before);
}

// Whether a file can be made at the path; it is removed again.
bool can_create(const fs::path& path) {
    const bool made = std::ofstream(path).is_open();
    std::error_code ignored;
    fs::remove(path, ignored);
    return made;
}

// A folder under root so deep that a path to a name of 9 characters in it still fits the
// system's limit on the length of a path and one to a name of 12 does not. The fifth companion
// name is the first of 12: nothing exists at its path, and creating it fails.
fs::path folder_too_deep_for_the_fifth_name(const fs::path& root) {
    const std::string step(64, 'd');
    std::error_code ignored;
    fs::path folder = root;
    while (fs::create_directory(folder / step, ignored) &&
           can_create(folder / step / "12_chars.txt")) {
        folder /= step;
    }
    fs::remove(folder / step, ignored);
    for (std::size_t n = 1; n <= step.size(); ++n) {
        const fs::path last = folder / std::string(n, 'd');
        if (fs::create_directory(last, ignored) && can_create(last / "9_cha.txt") &&
            !can_create(last / "12_chars.txt")) {
            return last;
        }
        fs::remove(last, ignored);
    }
    return {};
}

TEST_F(CompanionFiles, AFifthFileThatCannotBeCreatedEndsTheStep) {
    const fs::path deep = folder_too_deep_for_the_fifth_name(dir_.path());
    ASSERT_FALSE(deep.empty()) << "no limit on the length of a path here";

    EXPECT_THROW(create_in(deep), relay::OsError);
    EXPECT_EQ(lines_of(printed_), announcements(0, 4));
    for (std::size_t i = 0; i < kFileNames.size(); ++i) {
        std::error_code too_long;  // the paths after the fourth cannot even be looked at
        EXPECT_EQ(fs::exists(deep / kFileNames[i], too_long), i < 4) << kFileNames[i];
    }

    // Once the cause is gone, the next run makes the rest.
    const fs::path moved = dir_ / "moved";
    fs::rename(deep, moved);
    EXPECT_EQ(create_in(moved), announcements(4, kFileNames.size()));
    // Empty now; removed from the bottom up, as some systems cannot list folders this deep.
    for (fs::path p = deep.parent_path(); p != dir_.path(); p = p.parent_path()) {
        fs::remove(p);
    }
}

}  // namespace

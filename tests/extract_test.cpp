#include "relay/extract.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/white_space.h"

namespace {

using relay::extract_valid_trades;
using relay::passes_number_test;

struct NumberCase {
    std::string text;
    bool passes;
};

// Arabic-Indic digits three and four, fullwidth one and two, Devanagari five.
const std::string arabic_34 = "\u0663\u0664";
// These strings are defined above the tables because globals in one source file are initialised in
// order of definition, and the tables copy them while being built.
const std::string fullwidth_12 = "\uFF11\uFF12";
const std::string devanagari_5 = "\u096B";

// The form is judged and not the size, so 1e999 passes although it is too large for a double.
// Strings holding a NUL are built with an explicit length, since a plain literal would be cut at
// the NUL. "\x1f" and "1" are separate literals because a hex escape takes in every hex digit that
// follows it.
const std::vector<NumberCase> number_cases = {
    // Plain forms, with point at either end.
    {"7", true},
    {"7.", true},
    {".5", true},
    {"007.50", true},
    {"-1e-3", true},
    {"+.5", true},
    {"1E5", true},
    {"5.e3", true},
    {".5e+3", true},
    {"1e999", true},
    {"1e-999", true},
    {".", false},
    {"1.2.3", false},
    {"e5", false},
    {".e3", false},
    // Signs.
    {"+-1", false},
    {"--1", false},
    {"- 1", false},
    {"\u22121", false},
    {"1-", false},
    // Exponent.
    {"1e", false},
    {"1e+", false},
    {"1e+-2", false},
    {"1e2.5", false},
    {"1e2e3", false},
    // Underscores only between two digits.
    {"1_000.5", true},
    {"2e1_0", true},
    {"1.0_5", true},
    {"1_000_000", true},
    {"1__0", false},
    {"_1", false},
    {"1_", false},
    {"1_.5", false},
    {"1._5", false},
    {"1_e5", false},
    {"1e_5", false},
    {"1e+_5", false},
    {"+_1", false},
    {"1_ ", false},
    // Digits of other scripts, mixed, in the exponent, with underscores.
    {arabic_34, true},
    {fullwidth_12 + "." + arabic_34, true},
    {"1" + devanagari_5 + "e" + arabic_34, true},
    {arabic_34 + "_" + fullwidth_12, true},
    {"\u00B2", false},  // superscript two
    {"\u00BD", false},  // one half
    {"\u2167", false},  // roman numeral eight
    // The special words.
    {"inf", true},
    {"INF", true},
    {"Infinity", true},
    {"nAn", true},
    {"-inf", true},
    {"+NaN", true},
    {"infinit", false},
    {"infinityy", false},
    {"nan(1)", false},
    {"in_f", false},
    {"i nf", false},
    {"inf.", false},
    // White space at both ends only, from the White_Space set.
    {" 1.5\t", true},
    {"\r1.5\r", true},
    {"\u00A01.5\u3000", true},
    {"\u20281.5\u0085", true},
    {"1 000", false},
    {"\x1f"
     "1",
     false},
    {"1\x1c", false},
    {"", false},
    {" \t ", false},
    // Other characters.
    {"0x1A", false},
    {"1.5%", false},
    {std::string("1\0", 2), false},
    {std::string("\0"
                 "1",
                 2),
     false},
};

TEST(NumberTest, AcceptsOnlyFloatForms) {
    for (const NumberCase& c : number_cases) {
        // The brackets in the message make blanks at either end of a failing text visible.
        EXPECT_EQ(passes_number_test(c.text), c.passes) << "number text [" << c.text << "]";
    }
}

TEST(NumberTest, WhiteSpaceAtTheEndsIsTheWhiteSpaceSetAlone) {
    using relay_test::utf8;
    for (const char32_t c : relay_test::white_space) {
        EXPECT_TRUE(passes_number_test(utf8(c) + "1.5" + utf8(c))) << "U+" << std::hex << +c;
    }
    // Not white space here: these stay part of the number text and fail it.
    for (const auto& set : {relay_test::not_white_space, relay_test::separators}) {
        for (const char32_t c : set) {
            EXPECT_FALSE(passes_number_test(utf8(c) + "1.5" + utf8(c))) << "U+" << std::hex << +c;
        }
    }
}

// An empty commands list means that the text must yield no entries.
struct LineCase {
    std::string name;
    std::string text;
    std::vector<std::string> commands;  // command texts of the entries, in order
};

// Lines are split at line feeds alone, which explains the less obvious rows. "buy,1\rsell,2" stays
// one line whose part after the first comma is "1\rsell,2", no number, so nothing comes out. A
// carriage return or U+2028 at the very end is trimmed instead, and the entry shows the command
// without it. A blank after the comma survives into the entry, whereas one before the action word
// rejects the line. Repeated commands are kept: the last row yields "buy,1" three times.
const std::vector<LineCase> line_cases = {
    {"empty text", "", {}},
    {"line feeds only", "\n\n\n", {}},
    {"one command", "buy,1.5", {"buy,1.5"}},
    {"CR LF line ends", "buy,1.5\r\nsell,2\r\n", {"buy,1.5", "sell,2"}},
    {"trailing blanks and tab", "buy,1.5  \t", {"buy,1.5"}},
    {"trailing line separator", "buy,1.5\u2028", {"buy,1.5"}},
    {"blank after the comma kept", "buy, 1.5", {"buy, 1.5"}},
    {"number unchanged", "short,1_000\nclose,inf", {"short,1_000", "close,inf"}},
    {"two words",
     "Close Long,1.5\nClose long,1.5\nclose sell,3",
     {"Close Long,1.5", "Close long,1.5", "close sell,3"}},
    {"signs and exponent", "sell,-1e-3\nlong,+.5\nBuy,NaN", {"sell,-1e-3", "long,+.5", "Buy,NaN"}},
    {"Arabic-Indic digits", "buy," + arabic_34, {"buy," + arabic_34}},
    {"blank before the comma", "buy ,1.5", {}},
    {"blank before the word", "sell,1\n buy,1.5", {"sell,1"}},
    {"tab before the word", "\tbuy,1.5", {}},
    {"capitals not listed", "BUY,1.5\nclose Long,1.5\nCloseLong,1\nCLOSE,1", {}},
    {"two blanks inside the word", "close  long,1.5", {}},
    {"no comma", "buy", {}},
    {"two commas", "buy,1.5,2", {}},
    {"no action word", ",1.5", {}},
    {"nothing after the comma", "buy,", {}},
    {"blank after the comma", "buy, ", {}},
    {"fullwidth comma", "buy\uFF0C1.5", {}},
    {"NUL after the word", std::string("buy\0,1.5", 8), {}},
    {"bad numbers",
     "sell,1e\nsell,0x10\nsell,1__0\nsell,_1\nsell,1.5%\nsell,\u00BD\nsell,1 000",
     {}},
    {"lone CR joins two lines", "buy,1\rsell,2", {}},
    {"other breaks do not split", "buy,1\u2028sell,2\nbuy,1\vsell,2\nbuy,1\u0085sell,2", {}},
    {"equal lines and order kept",
     "buy,1\nnoise\nsell,2\nbuy,1\nClose,x\nbuy,1",
     {"buy,1", "sell,2", "buy,1", "buy,1"}},
};

TEST(ExtractValidTrades, LineRule) {
    // A fixed stamp turns each expected entry into a constant prefix plus the command text.
    const auto stamp = [] { return std::string("09:05:07"); };
    for (const LineCase& c : line_cases) {
        std::vector<std::string> expected;
        for (const std::string& command : c.commands) {
            expected.push_back("09:05:07," + command);
        }
        EXPECT_EQ(extract_valid_trades(c.text, stamp), expected) << c.name;
    }
}

TEST(ExtractValidTrades, EveryActionWordAndNoOther) {
    // The order matters as well as the content, because the list is compared index by index with
    // relay::valid_trades.
    const std::vector<std::string> words = {
        "long",        "short",       "closelong",      "closeshort",
        "close long",  "close short", "closelongshort", "close",
        "buy",         "sell",        "closebuy",       "closesell",
        "close buy",   "close sell",  "closebuysell",   "Long",
        "Short",       "Closelong",   "Closeshort",     "Close long",
        "Close short", "Close Long",  "Close Short",    "Closelongshort",
        "Close",       "Buy",         "Sell",           "Closebuy",
        "Closesell",   "Close Buy",   "Close Sell",     "Close buy",
        "Close sell",  "Closebuysell"};
    // A fatal assertion is needed here: with a shorter table the loop below would read past its
    // end.
    ASSERT_EQ(relay::valid_trades.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(relay::valid_trades[i], words[i]) << "entry " << i + 1;
    }

    std::string text;
    for (const std::string& word : words) {
        text += word + ",1\n";
    }
    // Each word gets one line with a valid number, so an equal count means that no listed word was
    // turned down.
    EXPECT_EQ(extract_valid_trades(text, [] { return std::string("00:00:00"); }).size(),
              words.size());

    // Each of these differs from a listed word by little: a trailing blank, another capital, an
    // underscore, or a no-break space where a plain one belongs.
    for (const char* near_miss : {"Closeshort ", "closeLong", "close_long", "CloseBuy", "Sell ",
                                  "buy\u00A0", "close\u00A0long", "closelongShort", "BUY"}) {
        EXPECT_FALSE(relay::is_action_word(near_miss)) << near_miss;
    }
}

TEST(ExtractValidTrades, ReadsTheClockOncePerAcceptedLineInOrder) {
    int reads = 0;
    // The counter is captured by reference so that the test can read and reset it. It is raised
    // before formatting, so the first stamp is 00:00:01.
    const auto counting_clock = [&reads] {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "00:00:%02d", ++reads);
        return std::string(stamp);
    };
    // Lines one, three and six are accepted. Their stamps run 1, 2, 3 without a gap, which shows
    // that the rejected lines between them did not read the clock.
    const std::string text = "buy,1\nbuy,x\nsell, 2\nhello\nBuy,1,2\nlong,3";
    EXPECT_EQ(extract_valid_trades(text, counting_clock),
              (std::vector<std::string>{"00:00:01,buy,1", "00:00:02,sell, 2", "00:00:03,long,3"}));
    EXPECT_EQ(reads, 3);

    // With no acceptable line the clock must stay unread, so the counter has to remain at zero.
    reads = 0;
    EXPECT_TRUE(extract_valid_trades("sell,1e\nbuy ,1\n\n", counting_clock).empty());
    EXPECT_EQ(reads, 0);
}

TEST(ExtractValidTrades, DefaultClockStampsLocalTime) {
    const std::vector<std::string> entries = extract_valid_trades("noise\nbuy,1.5");
    // The next check reads entries[0], so the test must stop here if the list is empty.
    ASSERT_EQ(entries.size(), 1u);
    // The time of the run is unknown, so the pattern accepts hours 00 to 23 and minutes and
    // seconds 00 to 59, followed by the command unchanged.
    EXPECT_TRUE(
        std::regex_match(entries[0], std::regex(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d,buy,1\.5)")))
        << entries[0];
}

}  // namespace

// Command extraction: the lines of recognised text that have the form of a trade command
// (action word, comma, number), each stamped with the local time.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace relay {

// The action words, compared exactly: case and inner blanks count.
inline constexpr std::array<std::string_view, 34> valid_trades = {
    "long",           "short",      "closelong",    "closeshort",   "close long",  "close short",
    "closelongshort", "close",      "buy",          "sell",         "closebuy",    "closesell",
    "close buy",      "close sell", "closebuysell", "Long",         "Short",       "Closelong",
    "Closeshort",     "Close long", "Close short",  "Close Long",   "Close Short", "Closelongshort",
    "Close",          "Buy",        "Sell",         "Closebuy",     "Closesell",   "Close Buy",
    "Close Sell",     "Close buy",  "Close sell",   "Closebuysell",
};

bool is_action_word(std::string_view word);

// True when the text, less white space at both ends, is a floating-point number: an optional
// sign, digits of any script with single underscores between them, an optional point and
// exponent, or "inf", "infinity", "nan" in any case. The value itself is never computed, so
// any magnitude passes.
bool passes_number_test(std::string_view number_text);

// Returns the "%H:%M:%S" time stamp of a command entry.
using TimeStampSource = std::function<std::string()>;

// The local wall-clock time as "%H:%M:%S", the fraction of the second cut off.
std::string local_time_stamp();

// One command entry ("stamp,line") per accepted line of valid UTF-8 text, in line order. The
// clock is read once per accepted line, after its number test.
std::vector<std::string> extract_valid_trades(std::string_view text,
                                              const TimeStampSource& time_stamp);
std::vector<std::string> extract_valid_trades(std::string_view text);

}  // namespace relay

#include "relay/extract.h"

#include <algorithm>

#include "base/unicode.h"
#include "relay/clock.h"

namespace relay {

namespace {

bool is_sign(char c) {
    return c == '+' || c == '-';
}

// A position at or past the end counts as no digit, so a caller may ask about pos + 1 without a
// bounds check of its own.
bool is_digit_at(std::string_view s, std::size_t pos) {
    std::size_t length = 0;
    return pos < s.size() && is_decimal_digit(code_point_at(s, pos, length));
}

// Reads a run of digits from pos on, counting them; false when an underscore does not stand
// between two digits of the run.
bool read_digits(std::string_view s, std::size_t& pos, std::size_t& count) {
    // Starts false for each run, so "_1" is refused, and "1._5" too, since the fraction is a run
    // of its own.
    bool after_digit = false;
    while (pos < s.size()) {
        std::size_t length = 0;
        const char32_t c = code_point_at(s, pos, length);
        if (is_decimal_digit(c)) {
            ++count;
            after_digit = true;
            // A digit of another script can take several bytes, so the step is the decoded length.
            pos += length;
        } else if (c == '_') {
            if (!after_digit || !is_digit_at(s, pos + 1)) {
                return false;
            }
            after_digit = false;
            ++pos;
        } else {
            break;
        }
    }
    // An empty run is no failure here. The caller judges the count, which lets ".5" and "5." pass
    // and "." fail.
    return true;
}

// ASCII letters only: no other script has a spelling of these words that counts.
bool equals_ignoring_case(std::string_view s, std::string_view lower_word) {
    if (s.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = (s[i] >= 'A' && s[i] <= 'Z') ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != lower_word[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_action_word(std::string_view word) {
    return std::find(valid_trades.begin(), valid_trades.end(), word) != valid_trades.end();
}

bool passes_number_test(std::string_view number_text) {
    const std::string_view s = trim(number_text, is_white_space);
    std::size_t pos = 0;
    if (pos < s.size() && is_sign(s[pos])) {
        ++pos;
    }
    const std::string_view rest = s.substr(pos);
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity") ||
        equals_ignoring_case(rest, "nan")) {
        return true;
    }

    std::size_t digits = 0;
    if (!read_digits(s, pos, digits)) {
        return false;
    }
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        if (!read_digits(s, pos, digits)) {
            return false;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        if (pos < s.size() && is_sign(s[pos])) {
            ++pos;
        }
        // Counted apart from the digits before it, so that "1e" fails.
        std::size_t exponent_digits = 0;
        if (!read_digits(s, pos, exponent_digits) || exponent_digits == 0) {
            return false;
        }
    }
    // Scanning stops at the first character that does not fit, so "12abc" and "1.2.3" end early
    // and are refused.
    return pos == s.size();
}

std::string local_time_stamp() {
    return local_time("%H:%M:%S");
}

std::vector<std::string> extract_valid_trades(std::string_view text,
                                              const TimeStampSource& time_stamp) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);

        const std::size_t comma = line.find(',');
        // A second comma refuses the line, so "buy,1,000" is dropped. The word before the comma is
        // compared untrimmed: " buy,1" fails, while "buy, 1" passes.
        if (comma != std::string_view::npos &&
            line.find(',', comma + 1) == std::string_view::npos &&
            is_action_word(line.substr(0, comma)) && passes_number_test(line.substr(comma + 1))) {
            const std::string stamp = time_stamp();
            // The line starts with an action word, so this drops only what follows the number.
            const std::string_view command = trim(line, is_white_space);
            std::string entry;
            entry.reserve(stamp.size() + 1 + command.size());
            entry += stamp;
            entry += ',';
            entry += command;
            entries.push_back(std::move(entry));
        }

        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return entries;
}

std::vector<std::string> extract_valid_trades(std::string_view text) {
    return extract_valid_trades(text, local_time_stamp);
}

}  // namespace relay

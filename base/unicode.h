// Unicode helpers over UTF-8 text: strict decoding, the white space sets, decimal digits.
// Text inside the relay is std::string holding valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace relay {

// Bytes that are not valid UTF-8.
class UnicodeDecodeError : public Error {
  public:
    using Error::Error;
    std::string kind() const override { return "UnicodeDecodeError"; }
};

// Throws UnicodeDecodeError unless bytes are valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); returns the same bytes as text.
std::string decode_utf8_strict(std::string bytes);
void check_utf8(std::string_view bytes);

// One code point of valid UTF-8 starting at pos; length is set to its byte count.
char32_t code_point_at(std::string_view text, std::size_t pos, std::size_t& length);

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c);
// White_Space and the separator controls U+001C to U+001F.
bool is_white_space_or_separator(char32_t c);
// Unicode general category Nd.
bool is_decimal_digit(char32_t c);

// The text without the characters that is_space accepts at either end.
std::string_view trim(std::string_view text, bool (*is_space)(char32_t));

}  // namespace relay

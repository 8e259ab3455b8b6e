// The white space sets, written out on their own so that a slip in the relay's lists shows.
#pragma once

#include <utf8proc.h>

#include <array>
#include <string>

namespace relay_test {

// Every character with the Unicode White_Space property.
inline constexpr std::array<char32_t, 25> white_space = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// The separator controls, which the tick trims as well.
inline constexpr std::array<char32_t, 4> separators = {0x001C, 0x001D, 0x001E, 0x001F};

// Blank-looking characters without the property: zero width space, Mongolian vowel separator,
// byte order mark, and the minus sign.
inline constexpr std::array<char32_t, 4> not_white_space = {0x200B, 0x180E, 0xFEFF, 0x2212};

inline std::string utf8(char32_t c) {
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

}  // namespace relay_test

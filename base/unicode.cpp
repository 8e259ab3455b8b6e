#include "base/unicode.h"

#include <utf8proc.h>

#include <cstdio>

namespace relay {

void check_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + pos),
                             static_cast<utf8proc_ssize_t>(bytes.size() - pos), &c);
        if (n < 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(bytes[pos]));
            throw UnicodeDecodeError(std::string("'utf-8' codec can't decode byte ") + hex +
                                     " in position " + std::to_string(pos));
        }
        pos += static_cast<std::size_t>(n);
    }
}

std::string decode_utf8_strict(std::string bytes) {
    check_utf8(bytes);
    return bytes;
}

char32_t code_point_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                         static_cast<utf8proc_ssize_t>(text.size() - pos), &c);
    if (n < 0) {
        throw UnicodeDecodeError("invalid UTF-8 at byte " + std::to_string(pos));
    }
    length = static_cast<std::size_t>(n);
    return static_cast<char32_t>(c);
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_white_space_or_separator(char32_t c) {
    return is_white_space(c) || (c >= 0x1C && c <= 0x1F);
}

bool is_decimal_digit(char32_t c) {
    if (c < 0x80) {
        return c >= '0' && c <= '9';
    }
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

std::string_view trim(std::string_view text, bool (*is_space)(char32_t)) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = 0;
        if (!is_space(code_point_at(text, begin, n))) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t n = 0;
        if (!is_space(code_point_at(text, start, n))) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace relay

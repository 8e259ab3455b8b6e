#include "platform/win/text_encoding.h"

#include <windows.h>

#include <cstdio>

#include "base/unicode.h"
#include "platform/win/win32.h"

namespace platform::win {

namespace {

// Converts UTF-16 to the code page; false when a character had no mapping.
bool convert(std::wstring_view wide, unsigned code_page, std::string& out) {
    // An empty text returns early because WideCharToMultiByte treats a length of 0 as an error.
    out.clear();
    if (wide.empty()) {
        return true;
    }
    // UTF-8 maps everything and takes neither the flag nor the default-character check.
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* used = utf8 ? nullptr : &used_default;
    const int size = static_cast<int>(wide.size());
    // The first call only measures; the second fills the buffer and settles used_default. After a
    // false return, out holds substitute characters and must not be used.
    const int n =
        WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, used);
    if (n == 0) {
        throw_last_error("cannot convert text to code page " + std::to_string(code_page));
    }
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), n, nullptr, used);
    return !used_default;
}

// Positions count characters, not bytes: in code page 1252, a two-byte e-acute followed by U+6F22
// reports position 1, though that character starts at byte 2.
[[noreturn]] void report_unencodable(std::string_view utf8, unsigned code_page) {
    std::string scratch;
    size_t position = 0;
    for (size_t pos = 0; pos < utf8.size(); ++position) {
        size_t length = 0;
        const char32_t c = relay::code_point_at(utf8, pos, length);
        if (!convert(widen(utf8.substr(pos, length)), code_page, scratch)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
            throw UnicodeEncodeError("'cp" + std::to_string(code_page) +
                                     "' codec can't encode character " + hex + " in position " +
                                     std::to_string(position) + ": character maps to <undefined>");
        }
        pos += length;
    }
    // Reached when each character converts alone although the whole text did not.
    throw UnicodeEncodeError("'cp" + std::to_string(code_page) + "' codec can't encode the text");
}

}  // namespace

std::string encode_ansi_text(std::string_view utf8, unsigned code_page) {
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        // The input must use bare "\n": an existing "\r\n" would come out as "\r\r\n".
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    std::string bytes;
    if (!convert(widen(crlf), code_page, bytes)) {
        // Gets the text without the added "\r", so that positions match the caller's.
        report_unencodable(utf8, code_page);
    }
    return bytes;
}

}  // namespace platform::win

#include "platform/win/win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/unicode.h"

namespace platform::win {

namespace {

class Win32Category : public std::error_category {
  public:
    const char* name() const noexcept override { return "win32"; }

    std::string message(int code) const override {
        wchar_t* text = nullptr;
        // The system allocates the text, so LocalFree must release it. IGNORE_INSERTS leaves
        // placeholders such as %1 as they are, as no arguments are supplied for them.
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, static_cast<DWORD>(code), 0,
                                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string message;
        if (n > 0 && text != nullptr) {
            message = narrow(std::wstring_view(text, n));
            LocalFree(text);
        }
        // System messages end in a period and a line break, which would split the one-line reports
        // they are put into.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == ' ' || message.back() == '.')) {
            message.pop_back();
        }
        if (message.empty()) {
            message = "Windows error " + std::to_string(static_cast<unsigned long>(code));
        }
        return message;
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        if (is_not_found(static_cast<DWORD>(code))) {
            return std::errc::no_such_file_or_directory;
        }
        switch (code) {
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                return std::errc::permission_denied;
            case ERROR_FILE_EXISTS:
            case ERROR_ALREADY_EXISTS:
                return std::errc::file_exists;
            case ERROR_DIRECTORY:
                return std::errc::not_a_directory;
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return std::errc::no_space_on_device;
            case ERROR_BROKEN_PIPE:
            case ERROR_NO_DATA:
                return std::errc::broken_pipe;
            default:
                return std::error_condition(code, *this);
        }
    }
};

}  // namespace

bool is_not_found(unsigned long code) noexcept {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:   // no such server
        case ERROR_BAD_NET_NAME:  // no such share on it
            return true;
        default:
            return false;
    }
}

const std::error_category& win32_category() {
    // Categories are compared by address, so there must be just one instance.
    static const Win32Category category;
    return category;
}

void throw_win32(const std::string& what, unsigned long code, std::source_location where) {
    throw relay::OsError(std::error_code(static_cast<int>(code), win32_category()), what, where);
}

void throw_last_error(const std::string& what, std::source_location where) {
    // Passing where on makes the error name the caller's location, not this line.
    throw_win32(what, GetLastError(), where);
}

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // Checked first so that bad bytes raise the relay's own error; the calls below then get valid
    // text.
    relay::check_utf8(utf8);
    const int size = static_cast<int>(utf8.size());
    // With an explicit length, n leaves out a terminator. It counts UTF-16 units: a four-byte
    // character gives 2.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace platform::win

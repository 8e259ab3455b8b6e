#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/error.h"
#include "platform/win/win32.h"

namespace platform {

namespace {

// The system handle behind a C stream, after whatever the stream still buffers.
HANDLE handle_of(FILE* stream) {
    // Text still in the C buffer must go out first, or it would appear after the text written
    // directly to the handle.
    std::fflush(stream);
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    // The character type alone is not enough: the NUL device has it too, but GetConsoleMode fails
    // there.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// A console shows UTF-16 through WriteConsoleW whatever its code page.
bool write_console(HANDLE handle, std::string_view utf8) {
    std::wstring wide;
    try {
        wide = win::widen(utf8);
    } catch (const std::exception&) {
        return false;
    }
    const wchar_t* data = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
        DWORD written = 0;
        // Zero units written counts as failure, since the loop would otherwise make no progress.
        if (!WriteConsoleW(handle, data, left, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A pipe or a file gets UTF-8 with the platform's CR LF line ends.
bool write_redirected(HANDLE handle, std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size() + 8);
    for (char c : utf8) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    const char* data = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, left, &written, nullptr)) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool write_text(HANDLE handle, std::string_view utf8) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // Gives print_line, which reports the last error, a code that fits a missing stream.
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return is_console(handle) ? write_console(handle, utf8) : write_redirected(handle, utf8);
}

}  // namespace

void print_line(std::string_view utf8) {
    std::string line(utf8);
    line += '\n';
    if (!write_text(handle_of(stdout), line)) {
        win::throw_last_error("writing to the standard output");
    }
}

void print_error(std::string_view utf8) {
    write_text(handle_of(stderr), utf8);
}

}  // namespace platform

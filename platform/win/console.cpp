#include "platform/console.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win/win32.h"
#include "relay/error.h"

namespace platform {

namespace {

// A console shows UTF-16 through WriteConsoleW whatever its code page; a pipe or a file
// gets the UTF-8 bytes.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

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
        if (!WriteConsoleW(handle, data, left, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

void print_line(std::string_view utf8) {
    std::string line(utf8);
    line += '\n';
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (is_console(out)) {
        std::fflush(stdout);
        if (!write_console(out, line)) {
            win::throw_last_error("writing to the standard output");
        }
        return;
    }
    // The C runtime's text mode turns each "\n" into CR LF.
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
        std::fflush(stdout) != 0) {
        const DWORD code = GetLastError();
        std::clearerr(stdout);
        win::throw_win32("writing to the standard output", code != 0 ? code : ERROR_WRITE_FAULT);
    }
}

void print_error(std::string_view utf8) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (is_console(err)) {
        std::fflush(stderr);
        if (write_console(err, utf8)) {
            return;
        }
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform

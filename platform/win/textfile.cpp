#include "platform/textfile.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win/text_encoding.h"
#include "platform/win/win32.h"

namespace platform {

TextFile::TextFile(const std::string& path) : path_(path) {
    // Shared like the C runtime's "w" mode, so that the EA may read while the relay writes.
    HANDLE handle =
        CreateFileW(win::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        win::throw_last_error("cannot open " + path);
    }
    handle_ = handle;
}

TextFile::~TextFile() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

void TextFile::write(std::string_view utf8) {
    // Converted whole before anything is written, so an unencodable text writes nothing.
    const std::string bytes = win::encode_ansi_text(utf8, GetACP());
    win::write_all(handle_, bytes, path_);
}

void TextFile::close() {
    win::close_handle(handle_, path_);
}

bool path_exists(const std::string& path) {
    std::wstring wide;
    try {
        wide = win::widen(path);
    } catch (const std::exception&) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    // A link counts only when its target exists.
    HANDLE target = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(target);
    return true;
}

}  // namespace platform

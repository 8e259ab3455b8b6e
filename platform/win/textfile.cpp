#include "platform/textfile.h"

#include <windows.h>

#include <string>

#include "platform/win/text_encoding.h"
#include "platform/win/win32.h"

namespace platform {

// Converted whole before anything is written, so an unencodable text writes nothing.
std::string encode_text(std::string_view utf8) {
    return win::encode_ansi_text(utf8, GetACP());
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

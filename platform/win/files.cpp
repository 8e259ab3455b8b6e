#include "platform/files.h"

#include <windows.h>

#include "base/join.h"
#include "platform/win/win32.h"

namespace platform {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// A drive with its root ("C:\"), or a network share ("\\server\share").
bool is_absolute(std::string_view path) {
    if (path.size() >= 3 && path[1] == ':' && is_separator(path[2])) {
        return true;
    }
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
    const std::wstring wide = win::widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // A return of 0 can mean an empty value as well as a missing variable. Clearing the last
        // error first keeps a stale ERROR_ENVVAR_NOT_FOUND from turning an empty value into a
        // missing one.
        SetLastError(ERROR_SUCCESS);
        const DWORD n =
            GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        // On success n leaves out the terminating null; when the buffer is too small it is the
        // size needed, null included. A value of 300 characters gives 301 at first, the buffer
        // grows to 301, and the next call returns 300, which fits. Looping also covers a value
        // that grows between two calls.
        if (n < value.size()) {
            value.resize(n);
            return win::narrow(value);
        }
        value.resize(n);
    }
}

std::vector<std::string> default_temporary_folders() {
    std::vector<std::string> folders;
    if (auto profile = environment_variable("USERPROFILE"); profile && !profile->empty()) {
        folders.push_back(relay::join_path(*profile, "AppData\\Local\\Temp"));
    }
    if (auto system = environment_variable("SystemRoot"); system && !system->empty()) {
        folders.push_back(relay::join_path(*system, "Temp"));
    }
    folders.insert(folders.end(), {"C:\\TEMP", "C:\\TMP"});
    return folders;
}

std::string current_directory() {
    // With no buffer the call returns the size needed, terminating null included: 8 for "C:\work".
    // The second call returns 7, the length without it, and the string is cut to that.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(size, L'\0');
    const DWORD n = size == 0 ? 0 : GetCurrentDirectoryW(size, dir.data());
    if (n == 0 || n >= size) {
        win::throw_last_error("cannot read the current directory");
    }
    dir.resize(n);
    return win::narrow(dir);
}

std::string absolute_path(const std::string& path) {
    if (is_absolute(path)) {
        return path;
    }
    // The system's own resolution: "\Temp" takes the current drive, "C:Temp" the current
    // folder of drive C:, which need not be the working directory's drive.
    const std::wstring wide = win::widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            win::throw_last_error("cannot make " + path + " absolute");
        }
        if (n < full.size()) {
            full.resize(n);
            return win::narrow(full);
        }
        full.resize(n);
    }
}

std::string read_binary_file(const std::string& path) {
    // Sharing read, write and delete lets the file be read while another process has it open for
    // writing, and lets it be renamed or deleted meanwhile.
    HANDLE handle = CreateFileW(win::widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        win::throw_last_error("cannot open " + path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
            // Taken before CloseHandle, which may replace the last error.
            const DWORD code = GetLastError();
            CloseHandle(handle);
            win::throw_win32("cannot read " + path, code);
        }
        // A successful read of zero bytes marks the end of the file.
        if (n == 0) {
            break;
        }
        bytes.append(buffer, n);
    }
    CloseHandle(handle);
    return bytes;
}

std::vector<std::string> list_directory(const std::string& dir) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(win::widen(relay::join_path(dir, "*")).c_str(), &entry);
    std::vector<std::string> names;
    if (find == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return names;  // a folder with no entry at all, such as an empty drive
        }
        win::throw_last_error("cannot list " + dir);
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(win::narrow(name));
        }
    } while (FindNextFileW(find, &entry));
    // The loop ends on the last entry and on a failure alike, and just this code tells them apart.
    // It is saved before FindClose can change it.
    const DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        win::throw_win32("cannot list " + dir, code);
    }
    return names;
}

bool delete_file(const std::string& path) {
    if (DeleteFileW(win::widen(path).c_str())) {
        return true;
    }
    const DWORD code = GetLastError();
    // A missing file, or a missing folder on its path, gives false; other refusals, such as a file
    // in use, throw.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        return false;
    }
    win::throw_win32("cannot delete " + path, code);
}

}  // namespace platform

#include "platform/file.h"

#include <windows.h>

#include "platform/win/win32.h"

namespace platform {

struct File::Native {
    HANDLE handle;
};

void File::Release::operator()(Native* native) const noexcept {
    CloseHandle(native->handle);
    delete native;
}

namespace {

// Shared like the C runtime's "w" mode, so that the EA may read while the relay writes.
std::unique_ptr<File::Native, File::Release> open_native(const std::string& path, DWORD access,
                                                         DWORD disposition) {
    HANDLE handle =
        CreateFileW(win::widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::unique_ptr<File::Native, File::Release>(new File::Native{handle});
}

bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void File::write(std::string_view bytes) {
    if (!native_) {
        win::throw_win32("cannot write " + path_, ERROR_INVALID_HANDLE);
    }
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(native_->handle, bytes.data(), chunk, &written, nullptr)) {
            win::throw_last_error("cannot write " + path_);
        }
        bytes.remove_prefix(written);
    }
}

void File::close() {
    if (!native_) {
        return;
    }
    const HANDLE handle = native_->handle;
    delete native_.release();
    if (!CloseHandle(handle)) {
        win::throw_last_error("cannot close " + path_);
    }
}

File open_for_writing(const std::string& path) {
    auto native = open_native(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (!native) {
        win::throw_last_error("cannot open " + path);
    }
    return File(std::move(native), path);
}

std::optional<File> create_new_file(const std::string& path) {
    auto native = open_native(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (!native) {
        const DWORD code = GetLastError();
        // A folder of that name is refused as access denied: the name is taken all the same.
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
            (code == ERROR_ACCESS_DENIED && is_directory(path))) {
            return std::nullopt;
        }
        win::throw_win32("cannot create " + path, code);
    }
    return File(std::move(native), path);
}

}  // namespace platform

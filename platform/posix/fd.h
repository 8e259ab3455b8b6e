// File descriptors behind the platform layer's opaque handles, shared by the POSIX face.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "relay/error.h"

namespace platform::posix {

// A handle is the descriptor plus one, so that a null handle means "closed".
inline int fd_of(void* handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1;
}
inline void* handle_of(int fd) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

inline void write_all(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            relay::throw_errno(errno, "cannot write " + path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Closes the handle's descriptor and clears the handle; a failed close is an error.
inline void close_handle(void*& handle, const std::string& path) {
    if (handle == nullptr) {
        return;
    }
    const int fd = fd_of(handle);
    handle = nullptr;
    if (::close(fd) != 0) {
        relay::throw_errno(errno, "cannot close " + path);
    }
}

}  // namespace platform::posix

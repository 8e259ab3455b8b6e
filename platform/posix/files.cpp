#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/posix/fd.h"
#include "relay/error.h"
#include "relay/join.h"

namespace platform {

using posix::fd_of;
using posix::handle_of;
using posix::write_all;

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::vector<std::string> default_temporary_folders() {
    return {"/tmp", "/var/tmp", "/usr/tmp"};
}

std::string current_directory() {
    std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    if (!cwd) {
        relay::throw_errno(errno, "cannot read the current directory");
    }
    return cwd.get();
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return relay::join_path(current_directory(), path);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = nullptr;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            ::close(fd_of(handle_));
        }
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (handle_ != nullptr) {
        ::close(fd_of(handle_));
    }
}

void OpenFile::write(std::string_view bytes) {
    write_all(fd_of(handle_), bytes, path_);
}

void OpenFile::close() {
    posix::close_handle(handle_, path_);
}

std::optional<OpenFile> create_new_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        relay::throw_errno(errno, "cannot create " + path);
    }
    return OpenFile(handle_of(fd), path);
}

void write_binary_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        relay::throw_errno(errno, "cannot open " + path);
    }
    try {
        write_all(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        relay::throw_errno(errno, "cannot close " + path);
    }
}

std::string read_binary_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        relay::throw_errno(errno, "cannot open " + path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            relay::throw_errno(err, "cannot read " + path);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> list_directory(const std::string& dir) {
    std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
    if (!stream) {
        relay::throw_errno(errno, "cannot list " + dir);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0) {
                relay::throw_errno(errno, "cannot list " + dir);
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
}

bool delete_file(const std::string& path) {
    if (::unlink(path.c_str()) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    relay::throw_errno(errno, "cannot delete " + path);
}

}  // namespace platform

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/error.h"
#include "base/join.h"

namespace platform {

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
    // With a null buffer getcwd allocates the result to fit, so it must be released with free, not
    // delete.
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
            // errno is saved first because close may overwrite it.
            const int err = errno;
            ::close(fd);
            relay::throw_errno(err, "cannot read " + path);
        }
        // Zero bytes means the end of the file; a short read does not, so the loop goes on after
        // one.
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
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        // Clearing it before each call is what tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0) {
                relay::throw_errno(errno, "cannot list " + dir);
            }
            break;
        }
        // The name is copied because the next readdir may reuse the entry's memory.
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

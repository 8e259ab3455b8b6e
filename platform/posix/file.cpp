#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"

namespace platform {

struct File::Native {
    int fd;
};

void File::Release::operator()(Native* native) const noexcept {
    ::close(native->fd);
    delete native;
}

namespace {

File::Native* open_native(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd < 0 ? nullptr : new File::Native{fd};
}

}  // namespace

void File::write(std::string_view bytes) {
    if (!native_) {
        relay::throw_errno(EBADF, "cannot write " + path_);
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(native_->fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            relay::throw_errno(errno, "cannot write " + path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void File::close() {
    if (!native_) {
        return;
    }
    const int fd = native_->fd;
    delete native_.release();
    if (::close(fd) != 0) {
        relay::throw_errno(errno, "cannot close " + path_);
    }
}

File open_for_writing(const std::string& path) {
    std::unique_ptr<File::Native, File::Release> native(
        open_native(path, O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!native) {
        relay::throw_errno(errno, "cannot open " + path);
    }
    return File(std::move(native), path);
}

std::optional<File> create_new_file(const std::string& path) {
    std::unique_ptr<File::Native, File::Release> native(
        open_native(path, O_RDWR | O_CREAT | O_EXCL, 0600));
    if (!native) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        relay::throw_errno(errno, "cannot create " + path);
    }
    return File(std::move(native), path);
}

}  // namespace platform

#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "relay/error.h"

namespace platform {

namespace {

int fd_of(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1;
}

}  // namespace

TextFile::TextFile(const std::string& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        relay::throw_errno(errno, "cannot open " + path);
    }
    handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

TextFile::~TextFile() {
    if (handle_ != nullptr) {
        ::close(fd_of(handle_));
    }
}

void TextFile::write(std::string_view utf8) {
    // POSIX text is UTF-8 with LF line ends: the bytes go out unchanged.
    const int fd = fd_of(handle_);
    while (!utf8.empty()) {
        const ssize_t n = ::write(fd, utf8.data(), utf8.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            relay::throw_errno(errno, "cannot write " + path_);
        }
        utf8.remove_prefix(static_cast<size_t>(n));
    }
}

void TextFile::close() {
    if (handle_ == nullptr) {
        return;
    }
    const int fd = fd_of(handle_);
    handle_ = nullptr;
    if (::close(fd) != 0) {
        relay::throw_errno(errno, "cannot close " + path_);
    }
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform

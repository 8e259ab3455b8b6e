/*
 * Writes text files through a POSIX descriptor kept as an opaque handle, opened by the
 * constructor. An explicit close goes through close_handle with the path, while the destructor
 * drops the result of its own close.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/fd.h"
#include "relay/error.h"

namespace platform {

using posix::fd_of;

TextFile::TextFile(const std::string& path) : path_(path) {
    // The process's umask narrows the mode 0666, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        relay::throw_errno(errno, "cannot open " + path);
    }
    handle_ = posix::handle_of(fd);
}

TextFile::~TextFile() {
    if (handle_ != nullptr) {
        ::close(fd_of(handle_));
    }
}

void TextFile::write(std::string_view utf8) {
    // POSIX text is UTF-8 with LF line ends: the bytes go out unchanged.
    posix::write_all(fd_of(handle_), utf8, path_);
}

void TextFile::close() {
    posix::close_handle(handle_, path_);
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform

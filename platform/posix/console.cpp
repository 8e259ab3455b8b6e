#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/error.h"

namespace platform {

void print_line(std::string_view utf8) {
    std::string line(utf8);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
        std::fflush(stdout) != 0) {
        // A failure may leave errno at zero, so EIO stands in. It is read before clearerr, which
        // resets the stream's error state for later lines.
        const int err = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        relay::throw_errno(err, "writing to the standard output");
    }
}

void print_error(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform

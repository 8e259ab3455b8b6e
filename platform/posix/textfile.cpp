#include "platform/textfile.h"

#include <sys/stat.h>

namespace platform {

// POSIX text is UTF-8 with LF line ends: the bytes go out unchanged.
std::string encode_text(std::string_view utf8) {
    return std::string(utf8);
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform

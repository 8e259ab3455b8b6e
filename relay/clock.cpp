#include "relay/clock.h"

#include <cerrno>
#include <ctime>

#include "base/error.h"

namespace relay {

std::string local_time(const char* format) {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        throw Error("the system clock cannot be read");
    }
    std::tm local{};
#ifdef _WIN32
    // Takes its arguments in the opposite order to localtime_r and returns an error number, not a
    // pointer.
    if (localtime_s(&local, &now) != 0) {
        throw Error("the local time cannot be computed");
    }
#else
    if (localtime_r(&now, &local) == nullptr) {
        throw_errno(errno, "computing the local time");
    }
#endif
    char text[64];
    // A result of 0 means the text did not fit in 64 bytes or was empty; both throw.
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    if (n == 0) {
        throw Error(std::string("the local time cannot be formatted as ") + format);
    }
    return std::string(text, n);
}

}  // namespace relay

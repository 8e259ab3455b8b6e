// The local wall-clock time, formatted.
#pragma once

#include <string>

namespace relay {

// Now, in local time, formatted by strftime's format; the fraction of the second is cut off.
std::string local_time(const char* format);

}  // namespace relay

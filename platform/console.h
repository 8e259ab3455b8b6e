// Console output: one message a line on stdout, error reports on stderr.
#pragma once

#include <string_view>

namespace platform {

// Writes one UTF-8 line to the standard output and flushes it; throws relay::OsError on failure.
void print_line(std::string_view utf8);

// Writes UTF-8 text as it stands to the standard error and flushes it; never throws.
void print_error(std::string_view utf8);

}  // namespace platform

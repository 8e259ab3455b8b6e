// How a folder and a file name make one path: the command file, the companion files and the
// OCR exchange files are all placed so.
#pragma once

#include <string>
#include <string_view>

namespace relay {

// Windows: one backslash between, unless the folder already ends in a slash or backslash or is
// a bare drive such as "C:". The folder text is kept as it stands, forward slashes included.
std::string join_windows(std::string_view folder, std::string_view name);

// POSIX: one "/" between, unless the folder already ends in "/".
// With either rule an empty folder gives the name alone.
std::string join_posix(std::string_view folder, std::string_view name);

// The rule of the platform the relay runs on.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace relay

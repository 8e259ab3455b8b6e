// File system services of the OCR exchange: temporary folders, whole-file reads, directory
// listing and deletion (its files are written through platform/file.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of an environment variable, if it is set.
std::optional<std::string> environment_variable(const std::string& name);

// The platform's usual temporary folders, most preferred first.
std::vector<std::string> default_temporary_folders();

// The working directory as an absolute path; throws relay::OsError.
std::string current_directory();

// The path made absolute as the system resolves it against the working directory; on Windows
// that includes a path from the current drive's root ("\Temp") and one from a drive's own
// current folder ("C:Temp"). An absolute path is kept as it stands. Throws relay::OsError
// (for a relative path without a working directory).
std::string absolute_path(const std::string& path);

// The whole content of a file; throws relay::OsError (not found included).
std::string read_binary_file(const std::string& path);

// Names of the entries in a directory, without "." and ".."; throws relay::OsError.
std::vector<std::string> list_directory(const std::string& dir);

// Deletes a file. Returns false when nothing was there any more; throws relay::OsError for
// any other failure.
bool delete_file(const std::string& path);

}  // namespace platform

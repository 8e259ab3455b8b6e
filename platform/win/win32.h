// Helpers of the Windows face: UTF-8 <-> UTF-16 for the wide-character APIs, and the relay's
// OsError from a Win32 error code.
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::win {

// Win32 error codes; their messages come from the system, and the codes for a missing file,
// a denied access or an existing name compare equal to the matching std::errc.
const std::error_category& win32_category();

// True for the codes by which the system says that a file, or a folder, drive, server or share
// on its path, does not exist; they compare equal to std::errc::no_such_file_or_directory.
bool is_not_found(unsigned long code) noexcept;

// Throws relay::OsError for the code (GetLastError() by default) with the given context.
[[noreturn]] void throw_win32(const std::string& what, unsigned long code,
                              std::source_location where = std::source_location::current());
[[noreturn]] void throw_last_error(const std::string& what,
                                   std::source_location where = std::source_location::current());

// UTF-8 text to UTF-16; throws relay::UnicodeDecodeError for bytes that are not UTF-8.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace platform::win

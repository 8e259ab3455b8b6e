// Text files as the relay writes them: created or truncated, the platform's line end and narrow
// encoding (CR LF and the ANSI code page on Windows, LF and UTF-8 on POSIX), no byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class TextFile {
  public:
    // Opens for writing, creating or truncating; throws relay::OsError.
    explicit TextFile(const std::string& path);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();  // closes quietly if close() was not called

    // Writes UTF-8 text with "\n" line ends in one system write after conversion; throws
    // relay::OsError, or relay::Error for a character the narrow encoding cannot represent.
    void write(std::string_view utf8);
    // Closes and reports a failure of the close; throws relay::OsError.
    void close();

  private:
    void* handle_ = nullptr;
    std::string path_;
};

// True when anything, a file or a folder, exists at the path (links followed); a path that
// cannot be examined counts as missing.
bool path_exists(const std::string& path);

}  // namespace platform

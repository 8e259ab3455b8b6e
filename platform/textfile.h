// Text files as the relay writes them: created or truncated, the platform's line end and narrow
// encoding (CR LF and the ANSI code page on Windows, LF and UTF-8 on POSIX), no byte-order mark.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

// UTF-8 text with "\n" line ends as the platform's text files hold it. Throws relay::Error for
// a character the narrow encoding cannot represent.
std::string encode_text(std::string_view utf8);

// A file opened for writing plus the encoding step.
class TextFile {
  public:
    // Opens for writing, creating or truncating; throws relay::OsError.
    explicit TextFile(const std::string& path) : file_(open_for_writing(path)) {}

    // Writes the text in one system write after the whole of it is converted, so a text that
    // cannot be encoded writes nothing; throws as encode_text and File::write.
    void write(std::string_view utf8) { file_.write(encode_text(utf8)); }
    // Closes and reports a failure of the close; throws relay::OsError.
    void close() { file_.close(); }

  private:
    File file_;
};

// True when anything, a file or a folder, exists at the path (links followed); a path that
// cannot be examined counts as missing.
bool path_exists(const std::string& path);

}  // namespace platform

// Text recognition: the captured image handed to the OCR program through files in the
// temporary directory.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "relay/image.h"

namespace relay {

// The OCR program does not exist at its path.
class TesseractNotFoundError : public OsError {
  public:
    explicit TesseractNotFoundError(const std::string& program,
                                    std::source_location where = std::source_location::current());
    std::string kind() const override { return "TesseractNotFoundError"; }
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    std::string text_;
};

// The OCR program ended with an exit status other than 0.
class TesseractError : public Error {
  public:
    TesseractError(std::int64_t status, std::string message,
                   std::source_location where = std::source_location::current());
    std::string kind() const override { return "TesseractError"; }

    std::int64_t status;  // as the system reports it
    std::string message;  // the program's standard error, its lines joined
};

// The first usable temporary directory, searched afresh: TMPDIR, TEMP and TMP where set and not
// empty, the platform's default folders, the current directory. Throws OsError if none is.
std::string find_temporary_directory();

// The temporary directory of the run: searched at the first call, then kept.
const std::string& temporary_directory();

// Standard error bytes as one line: decoded strictly, cut at every line break, joined with a
// blank, trimmed. Throws UnicodeDecodeError.
std::string join_error_lines(std::string bytes);

// The text the OCR program at tesseract_cmd recognises in the image, exactly as it wrote it.
std::string recognize_text(const Image& image);

}  // namespace relay

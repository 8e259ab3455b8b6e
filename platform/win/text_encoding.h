// Text as the relay's files hold it on Windows: CR LF line ends, the ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace platform::win {

// A character that the code page has no byte sequence for.
class UnicodeEncodeError : public relay::Error {
  public:
    using Error::Error;
    std::string kind() const override { return "UnicodeEncodeError"; }
};

// UTF-8 text with "\n" line ends to bytes of the code page with CR LF line ends. Throws
// UnicodeEncodeError naming the first character the code page cannot represent: no best-fit
// look-alike and no "?" stands in for it. Throws relay::UnicodeDecodeError for bytes that are
// not UTF-8.
std::string encode_ansi_text(std::string_view utf8, unsigned code_page);

}  // namespace platform::win

// Text across the toolkit boundary: real UTF-8 on the relay's side, Tcl's internal form (a
// character beyond U+FFFF as two 3-byte surrogate halves, NUL as C0 80) on Tcl's side.
#include <gtest/gtest.h>

#include <string>

#include "relay/toolkit.h"

namespace {

using namespace std::string_literals;

TEST(ToolkitText, ConvertsBothWays) {
    const struct {
        const char* what;
        std::string utf8;
        std::string tcl;
    } cases[] = {
        {"ascii", "D:/Terminal/MQL5/Files", "D:/Terminal/MQL5/Files"},
        {"empty", "", ""},
        {"Vietnamese", "Kết nối EA", "Kết nối EA"},
        {"emoji", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"CJK extension B", "\xF0\xA0\x80\x80", "\xED\xA1\x80\xED\xB0\x80"},
        {"the last code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
        {"NUL", "a\0b"s,
         "a\xC0\x80"
         "b"},
        {"a folder path",
         "/home/trader/MQL5 \xF0\x9F\x98\x80\xF0\xA0\x80\x80 thư mục/Files\\1_commands.txt",
         "/home/trader/MQL5 \xED\xA0\xBD\xED\xB8\x80\xED\xA1\x80\xED\xB0\x80 thư "
         "mục/Files\\1_commands.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(relay::to_tcl(c.utf8), c.tcl);
        EXPECT_EQ(relay::from_tcl(c.tcl), c.utf8);
    }
}

TEST(ToolkitText, AnUnpairedSurrogateHalfLeavesAsReplacementCharacter) {
    const struct {
        const char* what;
        std::string tcl;
        std::string utf8;
    } cases[] = {
        {"high half alone", "a\xED\xA0\xBDz", "a\xEF\xBF\xBDz"},
        {"low half alone", "\xED\xB8\x80", "\xEF\xBF\xBD"},
        {"low before high", "\xED\xB8\x80\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high at the end", "\xF0\x9F\x98\x80 \xED\xA0\xBD", "\xF0\x9F\x98\x80 \xEF\xBF\xBD"},
        // ED followed by 80..9F is an ordinary Hangul syllable, not a surrogate.
        {"Hangul", "\xED\x9F\xBB", "\xED\x9F\xBB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(relay::from_tcl(c.tcl), c.utf8);
    }
}

}  // namespace

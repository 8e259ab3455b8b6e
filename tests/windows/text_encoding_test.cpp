#include "platform/win/text_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/error.h"

namespace {

using platform::win::encode_ansi_text;

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table.
struct Encoded {
    const char* name;
    unsigned code_page;
    std::string utf8;
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Encoded.
// Reports then show the case name and not a dump of the struct.
void PrintTo(const Encoded& c, std::ostream* out) {
    *out << c.name;
}

class EncodeAnsiText : public testing::TestWithParam<Encoded> {};

TEST_P(EncodeAnsiText, GivesTheCodePageBytesWithCrLf) {
    EXPECT_EQ(encode_ansi_text(GetParam().utf8, GetParam().code_page), GetParam().bytes);
}

// Sizes may shrink on the way: the euro sign goes from three UTF-8 bytes to the single byte 0x80,
// and the Japanese character from three to two. The question mark case shows that a real "?" is
// not mistaken for a replacement character.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeAnsiText,
    testing::Values(Encoded{"empty", 1252, "", ""},
                    Encoded{"one_entry", 1252, "09:05:07,buy,1.5\n", "09:05:07,buy,1.5\r\n"},
                    Encoded{"two_entries", 1252, "a\nb\n", "a\r\nb\r\n"},
                    Encoded{"blank_line", 1252, "\n\n", "\r\n\r\n"},
                    Encoded{"no_line_end", 1252, "sell,0.05", "sell,0.05"},
                    Encoded{"latin_letters", 1252, "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80"},
                    Encoded{"question_mark_itself", 1252, "?", "?"},
                    // Windows-1258 holds D with stroke and the combining tone marks.
                    Encoded{"vietnamese_1258", 1258, "\xc4\x90i\xcc\x80", "\xd0i\xcc"},
                    Encoded{"japanese_932", 932, "\xe6\x97\xa5\n", "\x93\xfa\r\n"},
                    Encoded{"utf8_code_page", 65001, "ch\xe1\xba\xa1y\n", "ch\xe1\xba\xa1y\r\n"}),
    [](const testing::TestParamInfo<Encoded>& info) { return std::string(info.param.name); });

struct Unencodable {
    const char* name;
    unsigned code_page;
    std::string utf8;
    std::string message;
};

void PrintTo(const Unencodable& c, std::ostream* out) {
    *out << c.name;
}

class EncodeAnsiTextFails : public testing::TestWithParam<Unencodable> {};

TEST_P(EncodeAnsiTextFails, NamesTheFirstCharacterInsteadOfReplacingIt) {
    // A try block instead of EXPECT_THROW, because the error's kind and message are compared too.
    try {
        encode_ansi_text(GetParam().utf8, GetParam().code_page);
        FAIL() << "no error";
    } catch (const platform::win::UnicodeEncodeError& e) {
        EXPECT_EQ(relay::error_kind(e), "UnicodeEncodeError");
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Positions count from 0 in the input, before any CR is added: in "buy,1\n" plus the a with
// macron, the LF is position 5 and the failing letter 6. A character beyond U+FFFF is named by its
// whole code point, not by surrogate halves. The 1258 case shows that a precomposed letter is
// refused, not split into a base letter and a tone mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeAnsiTextFails,
    testing::Values(
        // Precomposed Vietnamese: a with dot below is in no Western code page.
        Unencodable{"vietnamese_in_1252", 1252, "EA \xc4\x91\xc3\xa3 ch\xe1\xba\xa1y",
                    "'cp1252' codec can't encode character U+0111 in position 3: character "
                    "maps to <undefined>"},
        // Best fit would turn a with macron into a plain "a".
        Unencodable{"best_fit_look_alike", 1252, "buy,1\n\xc4\x81",
                    "'cp1252' codec can't encode character U+0101 in position 6: character "
                    "maps to <undefined>"},
        Unencodable{"outside_the_bmp", 1252, "\xf0\x9f\x98\x80",
                    "'cp1252' codec can't encode character U+1F600 in position 0: character "
                    "maps to <undefined>"},
        Unencodable{"precomposed_in_1258", 1258, "ch\xe1\xba\xa1y",
                    "'cp1258' codec can't encode character U+1EA1 in position 2: character "
                    "maps to <undefined>"}),
    [](const testing::TestParamInfo<Unencodable>& info) { return std::string(info.param.name); });

TEST(EncodeAnsiTextInput, RejectsBytesThatAreNotUtf8) {
    // The byte 0xFF occurs nowhere in valid UTF-8, so the text is refused before any code page
    // matters.
    EXPECT_THROW(encode_ansi_text("buy\xff", 1252), relay::Error);
}

}  // namespace

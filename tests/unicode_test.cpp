// The trimming that the scan tick applies to the whole recognised text.
#include "base/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/white_space.h"

namespace {

using relay::is_white_space_or_separator;
using relay::trim;
using relay_test::utf8;

TEST(TickTrim, RemovesWhiteSpaceAndSeparatorsAtBothEndsOnly) {
    std::vector<char32_t> trimmed(relay_test::white_space.begin(), relay_test::white_space.end());
    trimmed.insert(trimmed.end(), relay_test::separators.begin(), relay_test::separators.end());

    std::string all;
    for (const char32_t c : trimmed) {
        EXPECT_EQ(trim(utf8(c) + "buy,1" + utf8(c), is_white_space_or_separator), "buy,1")
            << "U+" << std::hex << +c;
        all += utf8(c);
    }
    // All of them in a row; inside the text they stay.
    EXPECT_EQ(trim(all + "buy,1" + all + "sell,2" + all, is_white_space_or_separator),
              "buy,1" + all + "sell,2");
    EXPECT_EQ(trim(all, is_white_space_or_separator), "");

    for (const char32_t c : relay_test::not_white_space) {
        const std::string text = utf8(c) + "buy,1" + utf8(c);
        EXPECT_EQ(trim(text, is_white_space_or_separator), text) << "U+" << std::hex << +c;
    }
}

}  // namespace

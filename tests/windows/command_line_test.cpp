/*
 * Checks command_line in both directions: the joined line must equal the expected text, and
 * CommandLineToArgvW must split it into the original arguments.
 */
#include "platform/win/command_line.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win/win32.h"

namespace {

struct Quoted {
    std::vector<std::string> args;
    std::string line;
};

TEST(CommandLine, QuotesByTheWindowsRulesAndParsesBack) {
    const std::vector<Quoted> cases = {
        {{"C:\\Program Files\\Tesseract-OCR\\tesseract.exe", "C:\\Temp\\tess_ab_input.PNG",
          "C:\\Temp\\tess_ab", "txt"},
         "\"C:\\Program Files\\Tesseract-OCR\\tesseract.exe\" C:\\Temp\\tess_ab_input.PNG "
         "C:\\Temp\\tess_ab txt"},
        {{"a", ""}, "a \"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"x\\\"y"}, "x\\\\\\\"y"},
        {{"C:\\dir with blank\\"}, "\"C:\\dir with blank\\\\\""},
        {{"C:\\plain\\"}, "C:\\plain\\"},
        {{"th\xc6\xb0 m\xe1\xbb\xa5\x63"}, "\"th\xc6\xb0 m\xe1\xbb\xa5\x63\""},
    };
    for (const Quoted& c : cases) {
        const std::string line = platform::win::command_line(c.args);
        EXPECT_EQ(line, c.line);
        // The system's own parser must give the list back (a leading "x" stands for the program).
        int argc = 0;
        const std::wstring wide = platform::win::widen("x " + line);
        wchar_t** argv = CommandLineToArgvW(wide.c_str(), &argc);
        ASSERT_NE(argv, nullptr);
        std::vector<std::string> parsed;
        for (int i = 1; i < argc; ++i) {
            parsed.push_back(platform::win::narrow(argv[i]));
        }
        LocalFree(argv);
        EXPECT_EQ(parsed, c.args) << line;
    }
}

}  // namespace

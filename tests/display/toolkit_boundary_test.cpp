// Text through a real Tcl/Tk: what Tcl reads from the file system, errors and traces leave as
// UTF-8, and what the relay hands in is what the widgets hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "relay/toolkit.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const std::string kBeyondBmp = "MQL5 \xF0\x9F\x98\x80\xF0\xA0\x80\x80 thư mục";

TEST(ToolkitBoundary, FileNamesFromTclArriveAsUtf8) {
    relay::Toolkit tk;
    relay_test::TempDir dir;
    fs::create_directory(dir / kBeyondBmp);
    EXPECT_EQ(tk.call({"glob", "-directory", dir.path().string(), "*"}),
              "{" + (dir / kBeyondBmp).string() + "}");
    EXPECT_EQ(tk.call({"file", "isdirectory", (dir / kBeyondBmp).string()}), "1");
}

TEST(ToolkitBoundary, ErrorMessagesAndTracesArriveAsUtf8) {
    relay::Toolkit tk;
    const std::string message = "không mở được " + kBeyondBmp;
    try {
        tk.call({"error", message});
        FAIL() << "no error";
    } catch (const relay::TclError& e) {
        EXPECT_EQ(std::string(e.what()), message);
        std::string trace;
        for (const auto& line : e.trace()) {
            trace += line + "\n";
        }
        EXPECT_NE(trace.find("    " + message + "\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("\xED\xA0"), std::string::npos) << trace;
    }
}

TEST(ToolkitBoundary, AnEntryHoldsWhatWasInserted) {
    relay::Toolkit tk;
    const std::string text = "a\0b "s + kBeyondBmp;
    tk.call({"entry", ".e"});
    tk.call({".e", "insert", "0", text});
    EXPECT_EQ(tk.call({".e", "get"}), text);
    // Tcl counts a character beyond U+FFFF as two.
    EXPECT_EQ(tk.call({".e", "index", "end"}), "21");
}

}  // namespace

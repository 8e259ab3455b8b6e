/*
 * Shows a text window with the scan frame above it, captures the frame's area and has the
 * installed Tesseract read it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "relay/capture.h"
#include "relay/ocr.h"
#include "relay/state.h"
#include "support/screen.h"

namespace relay {
namespace {

TEST(RealTesseract, ReadsTheLineShownUnderTheScanFrame) {
    const std::string display = relay_test::display_of("DISPLAY");
    if (display.empty()) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    relay_test::Screen screen(display);
    screen.show_text_window(".alert", "360x200+200+200", "buy,1.5", 20);
    screen.make_scan_frame("300x150+230+225");
    screen.tk->call({"raise", "."});
    screen.settle();

    // The program path is shared state that has to be set before recognize_text runs.
    tesseract_cmd = "/usr/bin/tesseract";
    const Image image = capture_screen_area(root.x(), root.y(), root.width(), root.height());
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 150);
    std::istringstream text(recognize_text(image));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // One line has to match in full, while further lines, such as empty ones, do no harm.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "buy,1.5"), lines.end())
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace relay

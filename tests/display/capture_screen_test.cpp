/*
 * Runs capture_screen_area on a live X display with Tk windows on it. Each test opens its windows,
 * lets them settle, reads back where they really are, and then compares captures with each other,
 * with a crop of a whole-screen grab, or with black. The CaptureScreen tests run once for each of
 * two display names and are skipped where that name gives no display; the rectangle test uses
 * DISPLAY alone.
 */
#include <gtest/gtest.h>

// X11's macros must come after gtest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <array>
#include <climits>
#include <string>

#include "platform/screen.h"
#include "relay/capture.h"
#include "support/screen.h"

namespace relay {
namespace {

using relay_test::count_pixels;
using relay_test::dark;
using relay_test::light;
using relay_test::Screen;

// What a plain read of the root window shows at a point: the scan frame drawn as it is.
bool root_pixel_is_black(Screen& screen, int x, int y) {
    Display* display = Tk_Display(Tk_MainWindow(screen.tk->interp()));
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read counts as not black, so the assertion relying on it fails instead of passing
    // by accident. The mask keeps the low 24 bits, the colour, and drops whatever a 32-bit pixel
    // carries above them.
    const bool black = image != nullptr && (XGetPixel(image, 0, 0) & 0xffffff) == 0;
    if (image != nullptr) {
        // XGetImage hands the image over to the caller, so it is freed here, after its pixel has
        // been read.
        XDestroyImage(image);
    }
    return black;
}

// Runs on the plain screen and on the one with a window manager.
class CaptureScreen : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        display_ = relay_test::display_of(GetParam());
        if (display_.empty()) {
            // A skip in SetUp keeps the test body from running, so the bodies can rely on display_
            // being non-empty.
            GTEST_SKIP() << GetParam() << " is not set";
        }
    }
    std::string display_;
};

TEST_P(CaptureScreen, LeavesTheScanFrameOut) {
    Screen screen(display_);
    screen.show_text_window(".text", "500x240+150+150", "buy,1.5 sell,0.25", 24);
    screen.make_scan_frame("300x150+300+300");
    screen.settle();
    // Put the frame over the middle of the text, wherever the window manager placed things.
    const int text_x = screen.info("rootx", ".text.l") + screen.info("width", ".text.l") / 2;
    const int text_y = screen.info("rooty", ".text.l") + screen.info("height", ".text.l") / 2;
    // 150 and 75 are half of the frame's 300x150, which puts its centre on the centre of the
    // label.
    screen.tk->call({"wm", "geometry", ".",
                     "+" + std::to_string(text_x - 150) + "+" + std::to_string(text_y - 75)});
    screen.tk->call({"raise", "."});
    screen.settle();
    // The position is read back because a window manager may shift the window; the checks below
    // tolerate a drift of less than 40 pixels in each direction.
    const int x = screen.info("rootx", ".");
    const int y = screen.info("rooty", ".");
    ASSERT_LT(std::abs(x + 150 - text_x), 40);
    ASSERT_LT(std::abs(y + 75 - text_y), 40);
    // The frame really covers the text: a plain read shows it black where the text window is white.
    ASSERT_TRUE(root_pixel_is_black(screen, x + 5, y + 5));

    // x and y keep the frame's first position, so both captures take the same rectangle, first
    // with the frame above the text and then without it.
    const Image covered = capture_screen_area(x, y, 300, 150);
    screen.tk->call({"wm", "geometry", ".", "+1500+850"});
    screen.settle();
    // The frame must now start beyond the rectangle's right edge, or the second capture would not
    // show the bare text.
    ASSERT_GT(screen.info("rootx", "."), x + 300);
    const Image uncovered = capture_screen_area(x, y, 300, 150);

    ASSERT_EQ(covered.width, 300);
    ASSERT_EQ(covered.height, 150);
    // Two blank captures would also be equal. The dark pixels prove that the text is there, and
    // more than 22500 light ones, half of the area, that its background is too.
    EXPECT_GT(count_pixels(covered, dark), 100);
    EXPECT_GT(count_pixels(covered, light), 300 * 150 / 2);
    EXPECT_TRUE(covered == uncovered) << "the capture differs once the frame has moved away";
}

TEST_P(CaptureScreen, EqualsTheCropOfAWholeScreenGrab) {
    Screen screen(display_);
    screen.show_text_window(".text", "500x240+100+100", "buy,1.5", 24);
    screen.show_text_window(".corner", "300x200+0+880", "sell,2", 20);
    screen.show_text_window(".right", "300x200+1620+0", "long,3", 20);
    screen.make_scan_frame("300x150+250+150");
    screen.tk->call({"raise", "."});
    screen.settle();
    // The widest possible bounds ask for everything; the size checks below expect the grab to come
    // back cut to the screen. The cases depend on that size: 1800 + 300 passes 1920 and 1000 + 150
    // passes 1080.
    const platform::ScreenGrab whole =
        platform::grab_primary_screen(screen.tk->interp(), INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    ASSERT_EQ(whole.width, 1920);
    ASSERT_EQ(whole.height, 1080);
    const Image screen_image = convert_grab(whole);
    const int fx = screen.info("rootx", ".");
    const int fy = screen.info("rooty", ".");
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"under the scan frame", fx, fy, 300, 150},
        {"across the frame's edge", fx - 120, fy + 40, 300, 150},
        {"over the left and bottom edges", -50, 1000, 200, 150},
        {"over the right and top edges", 1800, -40, 300, 150},
        {"around the whole screen", -10, -10, 1940, 1100},
        {"wholly beside the screen", 2000, 100, 300, 150},
        {"one pixel", fx + 10, fy + 10, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect rect{c.x, c.y, c.x + c.width, c.y + c.height};
        // The grab's own origin goes into crop, so the rectangle can stay in screen coordinates.
        // Where it leaves the screen, the expected image is black.
        const Image expected = crop(screen_image, whole.x0, whole.y0, rect);
        const Image captured = capture_screen_area(c.x, c.y, c.width, c.height);
        ASSERT_EQ(captured.width, c.width);
        ASSERT_EQ(captured.height, c.height);
        EXPECT_TRUE(captured == expected);
    }
}

TEST_P(CaptureScreen, PartlyOffTheScreenKeepsItsSizeWithBlackOutside) {
    Screen screen(display_);
    // A window without text in the lower left corner gives the visible part of the capture light
    // pixels, which can be told from the black outside.
    screen.show_text_window(".corner", "300x200+0+880", "", 10);
    screen.settle();
    // 50 columns left of the screen and 70 rows below it.
    const Image image = capture_screen_area(-50, 1000, 200, 150);
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 150);
    // The visible part on its own: 200 - 50 columns from x = 0, and 1080 - 1000 = 80 rows.
    const Image on_screen = capture_screen_area(0, 1000, 150, 80);
    EXPECT_GT(count_pixels(on_screen, light), 0) << "nothing on the screen to tell from black";
    for (int j = 0; j < 150; ++j) {
        for (int i = 0; i < 200; ++i) {
            const std::uint8_t* p = image.rgb.data() + (j * 200 + i) * 3;
            const bool off = i < 50 || j >= 80;
            // Column 50 of the large capture is column 0 of the small one. Off the screen q is
            // null, and the choice below then takes black without reading through it.
            const std::uint8_t* q = off ? nullptr : on_screen.rgb.data() + (j * 150 + (i - 50)) * 3;
            const std::array<int, 3> expected =
                off ? std::array<int, 3>{0, 0, 0} : std::array<int, 3>{q[0], q[1], q[2]};
            ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), expected) << "at " << i << "," << j;
        }
    }
}

TEST(CaptureScreenRectangle, ChecksComeAfterTheGrabWithTheirOwnTexts) {
    const std::string display = relay_test::display_of("DISPLAY");
    if (display.empty()) {
        GTEST_SKIP() << "DISPLAY is not set";
    }
    Screen screen(display);
    try {
        // Width -1 puts right at 99, left of 100, and height -1 does the same to lower. Both pairs
        // are wrong and the horizontal one is reported.
        capture_screen_area(100, 100, -1, -1);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Coordinate 'right' is less than 'left'");
    }
    try {
        // Width 0 makes right equal to left, which is accepted, so the vertical pair gets its
        // turn.
        capture_screen_area(100, 100, 0, -1);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Coordinate 'lower' is less than 'upper'");
    }
    // A size of zero is no error and gives an empty image.
    const Image empty = capture_screen_area(100, 100, 0, 0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, CaptureScreen, testing::Values("DISPLAY", "RELAY_WM_DISPLAY"),
                         [](const auto& info) {
                             // The two display names become the readable endings Plain and
                             // WindowManager of the test names.
                             return std::string(info.param) == "DISPLAY" ? "Plain"
                                                                         : "WindowManager";
                         });

}  // namespace
}  // namespace relay

#include "platform/screen.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/windows.h"

namespace {

// A plain window of one colour at a known place shows in the grab at that place; the grab
// covers the rectangle asked for, with its own origin.
TEST(WindowsScreenGrab, ReadsTheRectangleBottomUpBgrAtItsOrigin) {
    const COLORREF colour = RGB(10, 200, 30);
    HBRUSH brush = CreateSolidBrush(colour);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush;
    wc.lpszClassName = L"relay_grab_probe";
    RegisterClassW(&wc);
    HWND probe = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"probe", WS_POPUP | WS_VISIBLE,
                                 100, 200, 60, 40, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(probe, nullptr);
    UpdateWindow(probe);
    relay_test::pump_messages(50);

    const platform::ScreenGrab grab = platform::grab_primary_screen(nullptr, 90, 195, 170, 250);
    DestroyWindow(probe);
    DeleteObject(brush);

    EXPECT_EQ(grab.x0, 90);
    EXPECT_EQ(grab.y0, 195);
    EXPECT_EQ(grab.width, 80);
    EXPECT_EQ(grab.height, 55);
    ASSERT_GE(grab.bgr_bottom_up.size(),
              static_cast<size_t>(platform::grab_row_bytes(grab.width) * grab.height));
    EXPECT_EQ(relay_test::pixel_at(grab, 100, 200), colour);
    EXPECT_EQ(relay_test::pixel_at(grab, 159, 239), colour);
    EXPECT_NE(relay_test::pixel_at(grab, 99, 200), colour);
    EXPECT_NE(relay_test::pixel_at(grab, 160, 239), colour);
    EXPECT_NE(relay_test::pixel_at(grab, 100, 199), colour);
    EXPECT_NE(relay_test::pixel_at(grab, 159, 240), colour);
}

// Only the part on the primary screen is read; a rectangle off the screen or with its edges in
// the wrong order reads nothing.
TEST(WindowsScreenGrab, KeepsToThePrimaryScreen) {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* name;
        std::int64_t left, top, right, bottom;
        int x0, y0, width, height;
    };
    const Case cases[] = {
        {"over the top-left corner", -20, -30, 280, 120, 0, 0, 280, 120},
        {"over the bottom-right corner", w - 10, h - 5, w + 290, h + 145, w - 10, h - 5, 10, 5},
        {"around the screen", -1, -1, w + 1, h + 1, 0, 0, w, h},
        {"right of it", w, 10, w + 300, 160, w, 10, 0, 0},
        {"above it", 10, -200, 310, -50, 10, 0, 0, 0},
        {"no columns", 50, 60, 50, 210, 50, 60, 0, 0},
        {"right before left", 400, 60, 100, 210, 400, 60, 0, 0},
        {"far out", INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, 0, 0, w, h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ScreenGrab grab =
            platform::grab_primary_screen(nullptr, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(grab.x0, c.x0);
        EXPECT_EQ(grab.y0, c.y0);
        EXPECT_EQ(grab.width, c.width);
        EXPECT_EQ(grab.height, c.height);
        EXPECT_EQ(grab.bgr_bottom_up.size(),
                  static_cast<size_t>(platform::grab_row_bytes(c.width) * c.height));
    }
}

}  // namespace

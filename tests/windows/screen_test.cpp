/*
 * Shows a window of a known colour, grabs the primary screen and looks for that colour at the
 * window's place. This checks the grab's origin, size, row order and byte order together.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// A plain window of one colour at a known place shows in the grab at that place.
TEST(WindowsScreenGrab, PrimaryScreenBottomUpBgr) {
    const COLORREF colour = RGB(10, 200, 30);
    HBRUSH brush = CreateSolidBrush(colour);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush;
    wc.lpszClassName = L"relay_grab_probe";
    RegisterClassW(&wc);
    // Topmost keeps other ordinary windows from covering it, and a bare popup has no border, so
    // all 60x40 pixels take the brush colour.
    HWND probe = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"probe", WS_POPUP | WS_VISIBLE,
                                 100, 200, 60, 40, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(probe, nullptr);
    UpdateWindow(probe);
    // Handles messages for at least about half a second, giving the window time to be painted and
    // reach the screen before the grab.
    for (int i = 0; i < 50; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }

    const platform::ScreenGrab grab = platform::grab_primary_screen(nullptr, 0, 0, 1, 1);
    DestroyWindow(probe);
    DeleteObject(brush);

    EXPECT_EQ(grab.x0, 0);
    EXPECT_EQ(grab.y0, 0);
    EXPECT_EQ(grab.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(grab.height, GetSystemMetrics(SM_CYSCREEN));
    ASSERT_GE(grab.bgr_bottom_up.size(),
              static_cast<size_t>(platform::grab_row_bytes(grab.width) * grab.height));
    // Rows run from the bottom up: on a screen 1080 high, y = 200 lies in row 1080 - 1 - 200 =
    // 879. The step between rows comes from grab_row_bytes, as a row may be longer than width * 3.
    // Blue is stored first, so red is p[2].
    const auto pixel = [&](int x, int y) {
        const size_t row = static_cast<size_t>(grab.height - 1 - y);
        const uint8_t* p = grab.bgr_bottom_up.data() +
                           row * static_cast<size_t>(platform::grab_row_bytes(grab.width)) +
                           static_cast<size_t>(x) * 3;
        return RGB(p[2], p[1], p[0]);
    };
    // Opposite corners of the window: 100 + 60 - 1 = 159 and 200 + 40 - 1 = 239.
    EXPECT_EQ(pixel(100, 200), colour);
    EXPECT_EQ(pixel(159, 239), colour);
}

}  // namespace

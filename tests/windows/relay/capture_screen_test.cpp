#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "platform/screen.h"
#include "relay/capture.h"
#include "relay/state.h"
#include "relay/toolkit.h"
#include "support/windows.h"

namespace {

// The screen's pixel (x, y) as a colour that tells every place of the screen apart, with red
// and blue different, so that a misplaced row or column or swapped channels show.
COLORREF pattern(int x, int y) {
    return RGB(x & 0xff, y & 0xff, ((x >> 8) << 4) | ((y >> 8) & 0xf));
}

class PatternWindow {
  public:
    PatternWindow(int width, int height) : width_(width), height_(height) {
        // Top-down 32-bit rows, drawn on every paint.
        pixels_.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF c = pattern(x, y);
                pixels_[static_cast<std::size_t>(y) * width + x] =
                    (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = paint;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"relay_grab_pattern";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"pattern", WS_POPUP, 0, 0,
                                  width, height, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
    }
    ~PatternWindow() { DestroyWindow(window_); }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    explicit operator bool() const { return window_ != nullptr; }

  private:
    static LRESULT CALLBACK paint(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<PatternWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_PAINT || self == nullptr) {
            return DefWindowProcW(window, message, wparam, lparam);
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = self->width_;
        info.bmiHeader.biHeight = -self->height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, self->width_, self->height_, 0, 0, 0, self->height_,
                          self->pixels_.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &ps);
        return 0;
    }

    int width_, height_;
    std::vector<std::uint32_t> pixels_;
    HWND window_ = nullptr;
};

// The primary screen as the relay grabbed it before it read only the rectangle: a
// screen-sized DIB section and one BitBlt of the whole screen.
platform::ScreenGrab whole_screen() {
    platform::ScreenGrab grab;
    grab.width = GetSystemMetrics(SM_CXSCREEN);
    grab.height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = grab.width;
    info.bmiHeader.biHeight = grab.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, grab.width, grab.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    SelectObject(memory, previous);
    if (copied && bits != nullptr) {
        const auto* data = static_cast<const std::uint8_t*>(bits);
        grab.bgr_bottom_up.assign(data, data + platform::grab_row_bytes(grab.width) * grab.height);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return grab;
}

// An image, or the text of the error that took its place.
using Outcome = std::variant<relay::Image, std::string>;

std::string describe(const Outcome& outcome) {
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        return "error: " + *error;
    }
    const auto& image = std::get<relay::Image>(outcome);
    return "image " + std::to_string(image.width) + "x" + std::to_string(image.height);
}

// Where two images of one size first differ, as "x,y".
std::string first_difference(const Outcome& a, const Outcome& b) {
    const auto* left = std::get_if<relay::Image>(&a);
    const auto* right = std::get_if<relay::Image>(&b);
    if (left == nullptr || right == nullptr || left->width != right->width ||
        left->rgb.size() != right->rgb.size() || left->width == 0) {
        return "";
    }
    for (std::size_t i = 0; i < left->rgb.size(); ++i) {
        if (left->rgb[i] != right->rgb[i]) {
            const std::size_t pixel = i / 3;
            return " first differing at " + std::to_string(pixel % left->width) + "," +
                   std::to_string(pixel / left->width);
        }
    }
    return "";
}

// relay::root names the toolkit for as long as the test runs.
struct RootWindow {
    explicit RootWindow(relay::Toolkit& toolkit) {
        relay::reset_state();
        relay::root = relay::Toplevel(&toolkit, ".");
    }
    ~RootWindow() { relay::reset_state(); }
};

// What the capture gave before, from a whole-screen grab: convert, check, crop.
Outcome capture_from(const platform::ScreenGrab& screen, int x, int y, int width, int height) {
    const relay::ScreenRect rect{x, y, std::int64_t{x} + width, std::int64_t{y} + height};
    try {
        const relay::Image image = relay::convert_grab(screen);
        relay::check_rectangle(rect);
        relay::check_pixel_count(rect);
        return relay::crop(image, 0, 0, rect);
    } catch (const relay::Error& e) {
        return std::string(e.what());
    }
}

Outcome capture(int x, int y, int width, int height) {
    try {
        return relay::capture_screen_area(x, y, width, height);
    } catch (const relay::Error& e) {
        return std::string(e.what());
    }
}

// Rectangles in every position against the screen give byte for byte what the crop of a
// whole-screen grab gives, taken on the same still screen.
TEST(WindowsCapture, EqualsTheCropOfTheWholeScreen) {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    relay::Toolkit toolkit;
    toolkit.call({"wm", "withdraw", "."});
    const RootWindow root(toolkit);
    PatternWindow window(w, h);
    ASSERT_TRUE(window);

    // The pattern is up once the screen shows it at its corners and inside.
    const auto shown = [&](const platform::ScreenGrab& screen) {
        return screen.width == w && screen.height == h &&
               screen.bgr_bottom_up.size() >=
                   static_cast<std::size_t>(platform::grab_row_bytes(w) * h) &&
               relay_test::pixel_at(screen, 0, 0) == pattern(0, 0) &&
               relay_test::pixel_at(screen, w - 1, h - 1) == pattern(w - 1, h - 1) &&
               relay_test::pixel_at(screen, 301, 517) == pattern(301, 517);
    };
    platform::ScreenGrab before;
    for (int i = 0; i < 100 && !shown(before); ++i) {
        relay_test::pump_messages(5);
        before = whole_screen();
    }
    ASSERT_TRUE(shown(before)) << "the pattern window did not show";

    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"inside", 100, 200, 300, 150},
        {"odd size and place", 257, 131, 301, 77},
        {"one pixel at the origin", 0, 0, 1, 1},
        {"one pixel at the far corner", w - 1, h - 1, 1, 1},
        {"the whole screen", 0, 0, w, h},
        {"around the whole screen", -7, -3, w + 20, h + 9},
        {"over the left edge", -50, 100, 300, 150},
        {"over the top edge", 100, -40, 300, 150},
        {"over the right edge", w - 100, 100, 300, 150},
        {"over the bottom edge", 100, h - 60, 300, 150},
        {"over the top-left corner", -20, -30, 300, 150},
        {"over the top-right corner", w - 290, -149, 300, 150},
        {"over the bottom-left corner", -299, h - 1, 300, 150},
        {"over the bottom-right corner", w - 200, h - 100, 300, 150},
        {"just right of the screen", w, 100, 300, 150},
        {"just below the screen", 100, h, 300, 150},
        {"left of the screen", -300, 100, 300, 150},
        {"above the screen", 100, -150, 300, 150},
        {"far off, where another monitor would be", w + 500, h + 500, 300, 150},
        {"far off at the int edges", INT_MAX - 300, INT_MIN, 300, 150},
        {"no columns", 100, 200, 0, 150},
        {"no rows", 100, 200, 300, 0},
        {"no pixels off the screen", -10, -10, 0, 0},
        {"right before left", 100, 200, -5, 150},
        {"lower before upper", 100, 200, 300, -1},
        {"both edges in the wrong order", 100, 200, -5, -5},
        {"right before left at the int edges", INT_MAX, 0, INT_MIN, 10},
        {"beyond the pixel limit", 0, 0, 20000, 10000},
        {"beyond the pixel limit, all of the int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"edges beyond the int range", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    std::vector<Outcome> captured;
    for (const Case& c : cases) {
        captured.push_back(capture(c.x, c.y, c.width, c.height));
    }
    const platform::ScreenGrab after = whole_screen();
    ASSERT_TRUE(before.bgr_bottom_up == after.bgr_bottom_up) << "the screen changed meanwhile";

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(c.x) + "," + std::to_string(c.y) +
                     " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const Outcome expected = capture_from(before, c.x, c.y, c.width, c.height);
        EXPECT_TRUE(captured[i] == expected)
            << describe(captured[i]) << " where the whole screen gives " << describe(expected)
            << first_difference(captured[i], expected);
    }
}

}  // namespace

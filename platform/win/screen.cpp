#include "platform/screen.h"

#include <windows.h>

#include <algorithm>

#include "platform/win/win32.h"

namespace platform {

namespace {

// A context from GetDC goes back through ReleaseDC, while one from CreateCompatibleDC is destroyed
// with DeleteDC.
struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() {
        if (dc != nullptr) {
            ReleaseDC(nullptr, dc);
        }
    }
};

struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC screen) : dc(CreateCompatibleDC(screen)) {}
    ~MemoryDc() {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
    }
};

struct Bitmap {
    HBITMAP bitmap = nullptr;
    ~Bitmap() {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
};

}  // namespace

// Only the part of the rectangle on the primary screen is read: its cost follows the scan frame,
// not the screen. The screen DC spans every monitor, so the part is cut to the primary screen's
// own [0, width) x [0, height) first. BitBlt without CAPTUREBLT leaves layered windows (the
// see-through scan frame) out.
ScreenGrab grab_primary_screen(Tcl_Interp*, std::int64_t left, std::int64_t top, std::int64_t right,
                               std::int64_t bottom) {
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    if (screen_width <= 0 || screen_height <= 0) {
        win::throw_win32("cannot read the size of the primary screen", ERROR_INVALID_DATA);
    }
    // Edges in the wrong order keep nothing; the capture reports them after the grab.
    const std::int64_t x0 = std::clamp<std::int64_t>(left, 0, screen_width);
    const std::int64_t y0 = std::clamp<std::int64_t>(top, 0, screen_height);
    const std::int64_t x1 = std::clamp<std::int64_t>(right, x0, screen_width);
    const std::int64_t y1 = std::clamp<std::int64_t>(bottom, y0, screen_height);
    ScreenGrab grab;
    grab.x0 = static_cast<int>(x0);
    grab.y0 = static_cast<int>(y0);
    if (x1 == x0 || y1 == y0) {
        return grab;  // nothing of the rectangle on the screen: nothing to read
    }
    grab.width = static_cast<int>(x1 - x0);
    grab.height = static_cast<int>(y1 - y0);

    ScreenDc screen;
    if (screen.dc == nullptr) {
        win::throw_last_error("cannot open the screen");
    }
    MemoryDc memory(screen.dc);
    if (memory.dc == nullptr) {
        win::throw_last_error("cannot grab the screen");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = grab.width;
    info.bmiHeader.biHeight = grab.height;  // positive: bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;  // rows padded to 4 bytes, as the grab stores them
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap;
    bitmap.bitmap = CreateDIBSection(memory.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap.bitmap == nullptr || bits == nullptr) {
        win::throw_last_error("cannot grab the screen");
    }
    HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);
    const BOOL copied =
        BitBlt(memory.dc, 0, 0, grab.width, grab.height, screen.dc, grab.x0, grab.y0, SRCCOPY);
    const DWORD code = GetLastError();
    GdiFlush();
    SelectObject(memory.dc, previous);
    if (!copied) {
        win::throw_win32("cannot grab the screen", code);
    }
    const std::size_t size = static_cast<std::size_t>(grab_row_bytes(grab.width)) *
                             static_cast<std::size_t>(grab.height);
    grab.bgr_bottom_up.assign(static_cast<const std::uint8_t*>(bits),
                              static_cast<const std::uint8_t*>(bits) + size);
    return grab;
}

}  // namespace platform

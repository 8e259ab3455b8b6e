/*
 * Copies the primary screen into a 24-bit bitmap in memory and returns its bytes, blue first and
 * bottom row first. The small structs own the GDI objects and free them on a throw as well; they
 * are destroyed in reverse order, bitmap before memory context before screen context.
 */
#include "platform/screen.h"

#include <windows.h>

#include <cstring>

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

// The whole primary screen on every call, whatever the rectangle. BitBlt without CAPTUREBLT
// leaves layered windows (the see-through scan frame) out.
ScreenGrab grab_primary_screen(Tcl_Interp*, std::int64_t, std::int64_t, std::int64_t,
                               std::int64_t) {
    ScreenGrab grab;
    grab.width = GetSystemMetrics(SM_CXSCREEN);
    grab.height = GetSystemMetrics(SM_CYSCREEN);
    if (grab.width <= 0 || grab.height <= 0) {
        // GetSystemMetrics sets no last error, so a fixed code is given.
        win::throw_win32("cannot read the size of the primary screen", ERROR_INVALID_DATA);
    }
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
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap;
    bitmap.bitmap = CreateDIBSection(memory.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap.bitmap == nullptr || bits == nullptr) {
        win::throw_last_error("cannot grab the screen");
    }
    HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);
    const BOOL copied = BitBlt(memory.dc, 0, 0, grab.width, grab.height, screen.dc, 0, 0, SRCCOPY);
    // Read at once, since the two GDI calls below may overwrite it.
    const DWORD code = GetLastError();
    // GDI may batch its drawing; the flush completes it before the bits are read directly.
    GdiFlush();
    // A bitmap cannot be deleted while selected into a context, so it is taken out before the
    // check below can throw.
    SelectObject(memory.dc, previous);
    if (!copied) {
        win::throw_win32("cannot grab the screen", code);
    }
    // The rows of a DIB are padded to a multiple of four bytes: 1366 pixels need 4098 bytes and
    // take 4100. grab_row_bytes has to agree with that, or the copy would have the wrong length.
    const std::size_t size = static_cast<std::size_t>(grab_row_bytes(grab.width)) *
                             static_cast<std::size_t>(grab.height);
    grab.bgr_bottom_up.resize(size);
    // The bits belong to the bitmap and vanish with it on return, hence the copy.
    std::memcpy(grab.bgr_bottom_up.data(), bits, size);
    return grab;
}

}  // namespace platform

// The screen grab: the primary screen as the platform shows it, translucent (layered) windows
// left out.
#pragma once

#include <cstdint>
#include <vector>

struct Tcl_Interp;

namespace platform {

struct ScreenGrab {
    // Screen position of the grab's top-left pixel and the grab's size.
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    // height rows, bottom row first; each row width pixels of blue, green, red, padded to a
    // multiple of 4 bytes.
    std::vector<std::uint8_t> bgr_bottom_up;
};

// Bytes per stored row of a grab width pixels wide.
constexpr std::int64_t grab_row_bytes(std::int64_t width) {
    return (3 * width + 3) & ~std::int64_t{3};
}

// Grabs the primary screen through the toolkit's display connection. The grab may cover only
// the part of the screen inside the rectangle [left, right) x [top, bottom): it is then
// exactly that part of a whole-screen grab, with its own origin. Throws relay::Error.
ScreenGrab grab_primary_screen(Tcl_Interp* toolkit, std::int64_t left, std::int64_t top,
                               std::int64_t right, std::int64_t bottom);

}  // namespace platform

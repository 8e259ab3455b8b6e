// Screen capture: the image of the screen rectangle under the scan frame.
#pragma once

#include <cstdint>

#include "platform/screen.h"
#include "relay/image.h"

namespace relay {

// Screen edges; right and bottom lie outside the rectangle.
struct ScreenRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Pixel counts above these warn on stderr, and fail.
inline constexpr std::int64_t kWarnPixels = 89'478'485;
inline constexpr std::int64_t kMaxPixels = 2 * kWarnPixels;

// The grab as an RGB image of its own size; throws Error for data too short for its size.
Image convert_grab(const platform::ScreenGrab& grab);

// Throws Error for a rectangle whose right or bottom edge lies before its left or top edge.
void check_rectangle(const ScreenRect& rect);

// Throws Error above kMaxPixels; warns on stderr above kWarnPixels.
void check_pixel_count(const ScreenRect& rect);

// The rectangle out of an image whose top-left pixel lies at screen (x0, y0); pixels outside
// the image are black.
Image crop(const Image& image, int x0, int y0, const ScreenRect& rect);

// The image of the screen rectangle (x, y, x + width, y + height) of the primary screen,
// translucent windows left out.
Image capture_screen_area(int default_x, int default_y, int default_width, int default_height);

}  // namespace relay

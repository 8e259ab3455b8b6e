#include "relay/capture.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "platform/console.h"
#include "relay/state.h"

namespace relay {

Image convert_grab(const platform::ScreenGrab& grab) {
    if (grab.width < 0 || grab.height < 0) {
        throw Error("screen grab of negative size");
    }
    const std::int64_t row_bytes = platform::grab_row_bytes(grab.width);
    // Extra data is accepted; only too little would make the loop read past the end.
    if (static_cast<std::int64_t>(grab.bgr_bottom_up.size()) < row_bytes * grab.height) {
        throw Error("screen grab holds fewer rows than its height");
    }
    Image image{grab.width, grab.height, {}};
    image.rgb.resize(static_cast<std::size_t>(grab.width) * grab.height * 3);
    for (int y = 0; y < grab.height; ++y) {
        // Stored rows run from the bottom of the screen up.
        const std::uint8_t* in = grab.bgr_bottom_up.data() + (grab.height - 1 - y) * row_bytes;
        std::uint8_t* out = image.rgb.data() + static_cast<std::size_t>(y) * grab.width * 3;
        for (int x = 0; x < grab.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}

// Equal edges pass, so a rectangle may be empty.
void check_rectangle(const ScreenRect& rect) {
    if (rect.right < rect.left) {
        throw Error("Coordinate 'right' is less than 'left'");
    }
    if (rect.bottom < rect.top) {
        throw Error("Coordinate 'lower' is less than 'upper'");
    }
}

void check_pixel_count(const ScreenRect& rect) {
    // An empty side counts as 1, so 0 x 500 gives 500. For scale, 10000 x 10000 is 100,000,000
    // pixels and warns; 20000 x 10000 is above the maximum and throws.
    const std::int64_t pixels = std::max<std::int64_t>(1, rect.right - rect.left) *
                                std::max<std::int64_t>(1, rect.bottom - rect.top);
    if (pixels > kMaxPixels) {
        throw Error("capture of " + std::to_string(pixels) +
                    " pixels is larger than the limit of " + std::to_string(kMaxPixels) +
                    " pixels");
    }
    if (pixels > kWarnPixels) {
        platform::print_error("Warning: capture of " + std::to_string(pixels) +
                              " pixels is larger than " + std::to_string(kWarnPixels) +
                              " pixels\n");
    }
}

Image crop(const Image& image, int x0, int y0, const ScreenRect& rect) {
    const std::int64_t width = rect.right - rect.left;
    const std::int64_t height = rect.bottom - rect.top;
    Image out{static_cast<int>(width), static_cast<int>(height), {}};
    out.rgb.assign(static_cast<std::size_t>(width * height * 3), 0);
    // The columns and rows of the rectangle that lie on the image.
    const std::int64_t left = rect.left - x0;
    const std::int64_t top = rect.top - y0;
    // For an image 1920 wide at x0 = 0 and a rectangle from -10 to 90, left is -10, first_col is
    // 10 and end_col is 100: ten black columns, then image columns 0 to 89. Using first_col as the
    // lower bound of end_col keeps the range from turning negative when the two do not overlap.
    const std::int64_t first_col = std::clamp<std::int64_t>(-left, 0, width);
    const std::int64_t end_col = std::clamp<std::int64_t>(image.width - left, first_col, width);
    const std::int64_t first_row = std::clamp<std::int64_t>(-top, 0, height);
    const std::int64_t end_row = std::clamp<std::int64_t>(image.height - top, first_row, height);
    if (end_col == first_col) {
        return out;
    }
    for (std::int64_t j = first_row; j < end_row; ++j) {
        const std::uint8_t* in =
            image.rgb.data() + ((top + j) * image.width + left + first_col) * 3;
        std::uint8_t* out_row = out.rgb.data() + (j * width + first_col) * 3;
        std::memcpy(out_row, in, static_cast<std::size_t>((end_col - first_col) * 3));
    }
    return out;
}

Image capture_screen_area(int default_x, int default_y, int default_width, int default_height) {
    const ScreenRect rect{default_x, default_y, std::int64_t{default_x} + default_width,
                          std::int64_t{default_y} + default_height};
    const platform::ScreenGrab grab = platform::grab_primary_screen(
        root.toolkit().interp(), rect.left, rect.top, rect.right, rect.bottom);
    Image screen = convert_grab(grab);
    check_rectangle(rect);
    check_pixel_count(rect);
    // A rectangle wholly on the screen was grabbed as it is: nothing to cut.
    if (grab.x0 == rect.left && grab.y0 == rect.top && grab.width == rect.right - rect.left &&
        grab.height == rect.bottom - rect.top) {
        return screen;
    }
    return crop(screen, grab.x0, grab.y0, rect);
}

}  // namespace relay

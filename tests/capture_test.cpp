/*
 * Checks pixel conversion, rectangle limits and cropping on grabs built in memory, so none of the
 * tests needs a display. patterned_grab writes each pixel's own coordinates into its colour,
 * convert_grab turns the grab into an Image, and pixel reads the colour back. A flipped row, a
 * swapped channel or a shifted crop therefore shows up as a wrong coordinate. The two check
 * functions get bare rectangles, and their tests compare the error text or the captured stderr.
 */
#include "relay/capture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/error.h"

namespace relay {
namespace {

// A grab of width x height whose pixel (x, y) is (x, y, 7) as red, green, blue, stored the way
// the screen hands it over: bottom row first, blue-green-red, rows padded to 4 bytes.
platform::ScreenGrab patterned_grab(int x0, int y0, int width, int height) {
    platform::ScreenGrab grab{x0, y0, width, height, {}};
    const auto row_bytes = platform::grab_row_bytes(width);
    // The loops below overwrite 3 * width bytes of each row, so the padding keeps 0xEE. A
    // conversion that took padding for colour would give 238, far from the coordinates of the
    // small conversion test.
    grab.bgr_bottom_up.assign(static_cast<std::size_t>(row_bytes * height), 0xEE);  // padding
    for (int y = 0; y < height; ++y) {
        // Row y counted from the top is stored at height - 1 - y: with height 3, y = 0 goes into
        // the third stored row and y = 2 into the first.
        std::uint8_t* row = grab.bgr_bottom_up.data() + (height - 1 - y) * row_bytes;
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = 7;
            // The casts keep the low 8 bits, so coordinates from 256 on wrap: column 399 is stored
            // as 143.
            row[3 * x + 1] = static_cast<std::uint8_t>(y);
            row[3 * x + 2] = static_cast<std::uint8_t>(x);
        }
    }
    return grab;
}

// Nothing is checked here: the callers assert the image's size first, so that x and y lie inside
// rgb.
std::array<int, 3> pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST(ConvertGrab, TurnsBottomUpBlueGreenRedRowsIntoRgbTopRowFirst) {
    // Widths 1, 2, 3 and 4 give 1, 2, 3 and 0 padding bytes a row.
    for (int width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const Image image = convert_grab(patterned_grab(0, 0, width, 3));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, 3);
        // Exactly 3 bytes a pixel, without padding: width 5 gives 45 bytes, while the grab's three
        // rows of 16 bytes hold 48.
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(width) * 3 * 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(pixel(image, x, y), (std::array<int, 3>{x, y, 7}))
                    << "at " << x << "," << y;
            }
        }
    }
}

TEST(ConvertGrab, RejectsDataShorterThanItsRows) {
    platform::ScreenGrab grab = patterned_grab(0, 0, 3, 2);
    // Rows of 3 pixels take 9 bytes plus 3 of padding, so the grab has 24 bytes and now 23. The
    // byte removed is padding, which means the length check has to count whole padded rows.
    grab.bgr_bottom_up.pop_back();
    EXPECT_THROW(convert_grab(grab), Error);
}

TEST(CheckRectangle, NamesTheFirstEdgePairOutOfOrder) {
    struct Case {
        ScreenRect rect;
        const char* error;  // nullptr: accepted
    };
    // The third case has both pairs out of order and expects the text about 'right', which fixes
    // the order of the checks. Equal edges and negative coordinates are accepted.
    const Case cases[] = {
        {{10, 10, 9, 20}, "Coordinate 'right' is less than 'left'"},
        {{10, 10, 20, 9}, "Coordinate 'lower' is less than 'upper'"},
        {{10, 10, 9, 9}, "Coordinate 'right' is less than 'left'"},
        {{10, 10, 10, 10}, nullptr},
        {{-5, -5, 300, 200}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                     std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom));
        if (c.error == nullptr) {
            EXPECT_NO_THROW(check_rectangle(c.rect));
            continue;
        }
        try {
            check_rectangle(c.rect);
            // Reached when no exception came; without it a rectangle wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(CheckPixelCount, WarnsAboveTheFirstLimitAndFailsAboveTheSecond) {
    struct Case {
        ScreenRect rect;
        std::string pixels;  // named in the warning or error; empty: silent
        bool fails;
    };
    // Both limits are inclusive: 89478485 pixels stay silent and one more warns, 178956970 still
    // warn and one more fails. The last case starts at 100,100 and must count 20000 * 10000, the
    // differences of the edges and not the edges themselves.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, "", false},
        {{0, 0, 89'478'485, 1}, "", false},
        {{0, 0, 89'478'486, 1}, "89478486", false},
        // An empty side counts as 1.
        {{0, 0, 0, 89'478'486}, "89478486", false},
        {{0, 0, 178'956'970, 0}, "178956970", false},
        {{0, 0, 178'956'971, 1}, "178956971", true},
        {{100, 100, 100 + 20000, 100 + 10000}, "200000000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        // Googletest allows one stderr capture at a time, so each pass has to end its own with
        // GetCapturedStderr. That is why the error is caught and kept as text instead of leaving
        // the loop.
        testing::internal::CaptureStderr();
        std::string error;
        try {
            check_pixel_count(c.rect);
        } catch (const Error& e) {
            error = e.what();
        }
        const std::string warning = testing::internal::GetCapturedStderr();
        if (c.pixels.empty()) {
            EXPECT_EQ(warning, "");
            EXPECT_EQ(error, "");
        } else if (c.fails) {
            // The error names both the count and the limit it exceeds, and no warning comes before
            // it.
            EXPECT_NE(error.find(c.pixels), std::string::npos) << error;
            EXPECT_NE(error.find("178956970"), std::string::npos) << error;
            EXPECT_EQ(warning, "");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_NE(warning.find(c.pixels), std::string::npos) << warning;
            EXPECT_NE(warning.find("89478485"), std::string::npos) << warning;
        }
    }
}

TEST(Crop, TakesTheRectangleRelativeToTheGrabOriginWithBlackOutside) {
    // The grab covers screen columns 100..139 and rows 50..79.
    const Image screen = convert_grab(patterned_grab(100, 50, 40, 30));
    struct Case {
        const char* name;
        ScreenRect rect;
    };
    const Case cases[] = {
        {"inside", {110, 60, 120, 65}},
        {"over the left and top edges", {95, 45, 105, 55}},
        {"over the right and bottom edges", {135, 75, 150, 90}},
        {"around the whole grab", {90, 40, 150, 90}},
        {"wholly beside it", {300, 60, 310, 70}},
        {"wholly above it", {110, -20, 120, -10}},
        {"no columns", {110, 60, 110, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 and 50 are the screen position of the image's first pixel, so the rectangle stays in
        // screen coordinates: its left edge 110 means column 10 of the grab.
        const Image image = crop(screen, 100, 50, c.rect);
        const auto width = c.rect.right - c.rect.left;
        const auto height = c.rect.bottom - c.rect.top;
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(width * height * 3));
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                // Maps a pixel of the crop back to the grab. With left = 95, i = 0 gives -5 and
                // expects black, and i = 5 gives 0, the grab's first column. In the case without
                // columns the loops do nothing and the size checks above are the whole test.
                const auto sx = c.rect.left + i - 100;
                const auto sy = c.rect.top + j - 50;
                const bool on_grab = sx >= 0 && sx < 40 && sy >= 0 && sy < 30;
                // Black can't be mistaken for a grab pixel, whose blue is 7 everywhere.
                const std::array<int, 3> expected =
                    on_grab ? std::array<int, 3>{int(sx), int(sy), 7} : std::array<int, 3>{0, 0, 0};
                ASSERT_EQ(pixel(image, i, j), expected) << "at " << i << "," << j;
            }
        }
    }
}

TEST(Crop, AtTheScreenOriginKeepsScreenPixels) {
    // 300x150 at x 100, y 200: screen columns 100..399, rows 200..349.
    const Image screen = convert_grab(patterned_grab(0, 0, 420, 360));
    // Right and bottom are exclusive: 400 - 100 gives 300 columns, the last of them screen column
    // 399.
    const Image image = crop(screen, 0, 0, {100, 200, 400, 350});
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 150);
    // Green holds the row and red the column, both modulo 256.
    EXPECT_EQ(pixel(image, 0, 0), (std::array<int, 3>{100, 200, 7}));
    EXPECT_EQ(pixel(image, 299, 149), (std::array<int, 3>{399 % 256, 349 % 256, 7}));
    // 100 + 155 and 200 + 55 are both 255, the last value before the stored coordinates wrap to 0.
    EXPECT_EQ(pixel(image, 155, 55), (std::array<int, 3>{255, 255, 7}));
}

}  // namespace
}  // namespace relay

// The captured image, as the capture makes it and the OCR exchange hands it on.
#pragma once

#include <cstdint>
#include <vector>

namespace relay {

// width x height pixels of red, green, blue, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const Image&) const = default;
};

}  // namespace relay

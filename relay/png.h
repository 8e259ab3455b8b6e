// PNG files of captured images, as the OCR program reads them.
#pragma once

#include <string>

#include "relay/image.h"

namespace relay {

// The image as a PNG file: signature, IHDR (8-bit RGB, not interlaced), IDAT compressed at
// zlib's default level, IEND, and no other chunk. Throws Error for an image without pixels,
// which PNG cannot hold, or with fewer bytes than its size needs.
std::string encode_png(const Image& image);

}  // namespace relay

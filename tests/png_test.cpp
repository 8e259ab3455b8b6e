#include "relay/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace relay {
namespace {

struct Chunk {
    std::string type;
    std::string data;
};

// Each char goes through uint8_t first, because a signed char such as 0x89 would otherwise widen
// to 0xFFFFFF89 and spoil the higher bytes. The caller must leave four readable bytes from at.
std::uint32_t be32(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Splits a PNG file into its chunks, checking the signature, lengths and CRCs on the way.
std::vector<Chunk> chunks_of(const std::string& png) {
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at < png.size()) {
        EXPECT_LE(at + 12, png.size());
        const std::uint32_t length = be32(png, at);
        Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the extra 4 bytes.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(be32(png, at + 8 + length), crc) << chunk.type;
        chunks.push_back(chunk);
        // Length, type and CRC take 4 bytes each, so a 13-byte IHDR starting at 8 puts the next
        // chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

std::string inflate_all(const std::string& data) {
    // uncompress needs room for the whole result up front. The largest case, 300x150, unpacks to
    // 150 * 901 = 135150 bytes, well within this 1 MiB.
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(data.data()), data.size()),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(EncodePng, WritesSignatureHeaderDataAndEndOnly) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{300, 150}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Image image{c.width, c.height, {}};
        for (int i = 0; i < c.width * c.height * 3; ++i) {
            image.rgb.push_back(static_cast<std::uint8_t>(i * 37 + i / 5));
        }
        const auto chunks = chunks_of(encode_png(image));
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        EXPECT_EQ(chunks[2].data, "");

        const std::string& ihdr = chunks[0].data;
        ASSERT_EQ(ihdr.size(), 13u);
        EXPECT_EQ(be32(ihdr, 0), std::uint32_t(c.width));
        EXPECT_EQ(be32(ihdr, 4), std::uint32_t(c.height));
        // bit depth 8, colour type 2 (RGB), compression 0, filter 0, interlace 0
        EXPECT_EQ(ihdr.substr(8), std::string("\x08\x02\x00\x00\x00", 5));

        // zlib header of the default level: 0x78 0x9C.
        ASSERT_GE(chunks[1].data.size(), 2u);
        EXPECT_EQ(std::uint8_t(chunks[1].data[0]), 0x78);
        EXPECT_EQ(std::uint8_t(chunks[1].data[1]), 0x9C);

        // Each scan line: filter byte 0, then the row's pixels unchanged.
        const std::string rows = inflate_all(chunks[1].data);
        ASSERT_EQ(rows.size(), std::size_t(c.height) * (1 + 3 * c.width));
        for (int y = 0; y < c.height; ++y) {
            const std::size_t at = std::size_t(y) * (1 + 3 * c.width);
            EXPECT_EQ(rows[at], '\0');
            EXPECT_EQ(
                rows.compare(at + 1, 3 * c.width,
                             reinterpret_cast<const char*>(image.rgb.data()) + y * 3 * c.width,
                             3 * c.width),
                0)
                << "row " << y;
        }
    }
}

TEST(EncodePng, RefusesImagesPngCannotHold) {
    EXPECT_THROW(encode_png(Image{0, 150, {}}), Error);
    EXPECT_THROW(encode_png(Image{300, 0, {}}), Error);
    // A 2x2 image needs 2 * 2 * 3 = 12 bytes, so 11 is one short.
    EXPECT_THROW(encode_png(Image{2, 2, std::vector<std::uint8_t>(11)}), Error);
}

}  // namespace
}  // namespace relay

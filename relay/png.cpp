#include "relay/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "base/error.h"

namespace relay {

namespace {

// Most significant byte first, as PNG stores its numbers: 300 goes out as 00 00 01 2C.
void put_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void put_chunk(std::string& out, const char* type, const char* data, std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    // Taken after the length, which the checksum leaves out. It is an offset because the appends
    // may move the buffer.
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data, size);
    uLong crc = crc32(0L, Z_NULL, 0);
    // The CRC covers the type and the data.
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + start), size + 4);
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// The scan lines, each behind filter type 0, as one zlib stream.
std::string deflate_rows(const Image& image) {
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw Error("cannot start the PNG compression");
    }
    // Set up only once deflateInit has succeeded; it then frees the stream on return and on a
    // throw alike.
    struct End {
        z_stream* s;
        ~End() { deflateEnd(s); }
    } end{&stream};
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    std::string out;
    char buffer[65536];
    auto pump = [&](const Bytef* data, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            const int rc = deflate(&stream, flush);
            // Z_BUF_ERROR passes: it comes when the extra call after an exactly full buffer finds
            // nothing left to do.
            if (rc == Z_STREAM_ERROR) {
                throw Error("PNG compression failed");
            }
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in != 0));
    };
    const Bytef filter_none = 0;
    for (int y = 0; y < image.height; ++y) {
        pump(&filter_none, 1, Z_NO_FLUSH);
        pump(image.rgb.data() + y * row_bytes, row_bytes, Z_NO_FLUSH);
    }
    // Z_NO_FLUSH lets zlib hold data back. This call brings out the rest and closes the stream.
    pump(nullptr, 0, Z_FINISH);
    return out;
}

}  // namespace

std::string encode_png(const Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        throw Error("cannot write a PNG image of " + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + " pixels");
    }
    // The cast makes the whole product size_t, beyond the range of int; 300x150 pixels need 135000
    // bytes.
    if (image.rgb.size() < static_cast<std::size_t>(image.width) * image.height * 3) {
        throw Error("image holds fewer bytes than its size needs");
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(image.width));
    put_u32(header, static_cast<std::uint32_t>(image.height));
    header += '\x08';  // bit depth
    header += '\x02';  // colour type: RGB
    header += '\x00';  // compression
    header += '\x00';  // filter method
    header += '\x00';  // no interlace
    put_chunk(png, "IHDR", header.data(), header.size());
    const std::string data = deflate_rows(image);
    // A chunk holds at most 2^31 - 1 bytes.
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    // The cut may fall anywhere, since PNG readers take consecutive IDAT chunks as one stream.
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        put_chunk(png, "IDAT", data.data() + at, std::min(kChunk, data.size() - at));
    }
    put_chunk(png, "IEND", "", 0);
    return png;
}

}  // namespace relay

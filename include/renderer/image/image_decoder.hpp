#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "renderer/api.hpp"

namespace renderer {

// Largest width or height an image file may declare. Checked from the header,
// before any pixel memory is allocated.
constexpr int kMaxImageExtent = 16384;

// Largest image file read into memory. The biggest file an accepted image
// needs is a 16384 x 16384 PNG of 16-bit RGBA samples stored uncompressed:
// 16384 rows of a filter byte and 16384 * 8 sample bytes, 2 GiB and 16 KiB.
// Deflate's stored blocks (5 bytes in 65535), zlib, chunk framing, Adam7's
// extra row filters and metadata add far less than an eighth; a JPEG of that
// size needs at most 6 bytes a pixel (1.5 GiB). So a file past this bound,
// about 2.25 GiB, holds something else and is refused before it is read.
constexpr std::uint64_t kLargestUncompressedPng =
    std::uint64_t{kMaxImageExtent} * (1 + std::uint64_t{kMaxImageExtent} * 8);
constexpr std::uint64_t kMaxImageFileBytes = kLargestUncompressedPng + kLargestUncompressedPng / 8;

// 8-bit pixels, rows from the top, `channels` (3 or 4) bytes per pixel.
struct KORVANE_API DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char[]> pixels;
};

// Pixel memory left uninitialised, for callers that overwrite every byte
// (make_unique would zero it first, a second pass over large images).
inline std::unique_ptr<unsigned char[]> AllocatePixels(std::size_t byte_count) {
    return std::unique_ptr<unsigned char[]>(new unsigned char[byte_count]);
}

// Reads a PNG or JPEG file, recognised by its signature. Throws
// std::runtime_error naming the file (bytes that are not UTF-8 escaped as
// \xNN) and the cause for a path that is not a readable regular file, an
// unknown format, a file larger than kMaxImageFileBytes, a broken stream, or
// extents beyond kMaxImageExtent.
KORVANE_API DecodedImage DecodeImageFile(std::string const& path);

// As DecodeImageFile, on an encoded image in memory; `source` names it in
// messages ("file 'a.png'", "image in memory").
KORVANE_API DecodedImage DecodeImage(unsigned char const* bytes, std::size_t size, std::string const& source);

// The decoders on an encoded image in memory; `source` names it in messages.
// PNG keeps its alpha channel (grey and palette images become RGB or RGBA);
// JPEG always gives RGB.
KORVANE_API DecodedImage DecodePng(unsigned char const* bytes, std::size_t size, std::string const& source);
KORVANE_API DecodedImage DecodeJpeg(unsigned char const* bytes, std::size_t size, std::string const& source);

// Throws std::runtime_error unless 0 < width, height <= kMaxImageExtent.
KORVANE_API void CheckImageExtents(long long width, long long height, std::string const& source);

}  // namespace renderer

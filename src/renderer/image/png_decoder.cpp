#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "image/png_image_guard.hpp"
#include "renderer/image/image_decoder.hpp"

namespace renderer {

namespace {

[[noreturn]] void ThrowPngError(png_image const& image, std::string const& source) {
    throw std::runtime_error("cannot decode PNG image " + source + ": " + image.message);
}

std::uint32_t BigEndian32(unsigned char const* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// libpng allocates a chunk's declared length before reading it, so a few bytes
// declaring a 2 GB chunk would cost 2 GB. Checks every chunk up to the end of
// the image data (the part libpng reads) against the bytes that are there.
void CheckChunkLengths(unsigned char const* bytes, std::size_t size, std::string const& source) {
    constexpr std::size_t kSignature = 8, kFrame = 12;  // length, type, CRC
    std::size_t offset = kSignature;
    bool in_image_data = false;
    while (offset + 8 <= size) {
        const std::uint32_t length = BigEndian32(bytes + offset);
        const std::string type(reinterpret_cast<char const*>(bytes + offset + 4), 4);
        const bool image_data = type == "IDAT";
        if (in_image_data && !image_data) return;
        in_image_data = image_data;
        if (offset + kFrame > size || length > size - offset - kFrame) {
            throw std::runtime_error("cannot decode PNG image " + source + ": a chunk declares " +
                                     std::to_string(length) + " bytes, more than the file holds");
        }
        offset += kFrame + length;
    }
}

}  // namespace

DecodedImage DecodePng(unsigned char const* bytes, std::size_t size, std::string const& source) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngImageGuard guard{image};

    CheckChunkLengths(bytes, size, source);
    if (!png_image_begin_read_from_memory(&image, bytes, size)) ThrowPngError(image, source);
    CheckImageExtents(image.width, image.height, source);
    // 16-bit samples without gamma information are taken as sRGB-encoded, as
    // other image readers take them, and scaled to 8 bits; libpng's default
    // would take them as linear light and brighten them.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    DecodedImage decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
    image.format = decoded.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    const auto byte_count = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) *
                            static_cast<std::size_t>(decoded.channels);
    decoded.pixels = AllocatePixels(byte_count);
    // A row stride of 0 means packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.get(), 0, nullptr)) ThrowPngError(image, source);
    return decoded;
}

}  // namespace renderer

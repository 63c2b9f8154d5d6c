/*
 * Encodes an ImageView as PNG through libpng's simplified API. The channel count maps to a PNG
 * format, and the fast flag trades compression for speed. The image is written in one pass into a
 * vector sized for the worst case, then shrunk to the bytes written.
 */
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "image/image_view_check.hpp"
#include "image/png_image_guard.hpp"
#include "renderer/image/image_encoder.hpp"

namespace renderer {

namespace {

png_uint_32 PngFormat(int channels) {
    switch (channels) {
        case 1:
            return PNG_FORMAT_GRAY;
        case 2:
            return PNG_FORMAT_GA;
        case 3:
            return PNG_FORMAT_RGB;
        case 4:
            return PNG_FORMAT_RGBA;
        default:
            throw std::invalid_argument("cannot write a PNG image of " + std::to_string(channels) +
                                        " channels: it takes 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA)");
    }
}

}  // namespace

std::vector<unsigned char> EncodePng(ImageView const& view, bool fast) {
    CheckImageView(view, "PNG");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(view.width);
    image.height = static_cast<png_uint_32>(view.height);
    image.format = PngFormat(view.channels);
    if (fast) image.flags |= PNG_IMAGE_FLAG_FAST;
    // Built after PngFormat, which can throw, and it frees the image whether writing succeeds or
    // throws.
    PngImageGuard guard{image};

    // Room for the largest PNG the image can make, so one pass compresses it
    // (asking for the size first would compress it twice).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<unsigned char> encoded(size);
    // A row stride of 0 means packed rows. On return, size holds the bytes actually written, and
    // resize keeps only those.
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, view.pixels, 0, nullptr)) {
        throw std::runtime_error(std::string("cannot encode PNG image: ") + image.message);
    }
    encoded.resize(size);
    return encoded;
}

}  // namespace renderer

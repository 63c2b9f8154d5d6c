/*
 * Shared argument check for the PNG and JPEG encoders; it throws std::invalid_argument with the
 * format named in the message.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "renderer/image/image_decoder.hpp"
#include "renderer/image/image_encoder.hpp"

namespace renderer {

// What both encoders refuse before the libraries see the pixels.
inline void CheckImageView(ImageView const& view, char const* format) {
    // Extents are tested before the pointer, so a 0 x 0 view with null pixels reports its size
    // rather than its missing data.
    if (view.width < 1 || view.height < 1 || view.width > kMaxImageExtent || view.height > kMaxImageExtent) {
        throw std::invalid_argument(std::string("cannot write a ") + format + " image of " +
                                    std::to_string(view.width) + " x " + std::to_string(view.height) +
                                    " pixels: each side must be 1 .. " + std::to_string(kMaxImageExtent));
    }
    if (view.pixels == nullptr) {
        throw std::invalid_argument(std::string("cannot write a ") + format + " image without pixels");
    }
}

}  // namespace renderer

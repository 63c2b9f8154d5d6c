#pragma once

// The one table of pixel formats: textures, render targets and readback all
// take their GL enumerations, client layouts and names from it.

#include <cstddef>

#include "renderer/gl/pixel_format.hpp"

namespace renderer {

struct PixelFormatTable {
    PixelFormat const* rows;
    std::size_t count;
    PixelFormat const* begin() const { return rows; }
    PixelFormat const* end() const { return rows + count; }
};

// In lookup order: for each channel type and count, the default format comes first.
PixelFormatTable PixelFormats();

}  // namespace renderer

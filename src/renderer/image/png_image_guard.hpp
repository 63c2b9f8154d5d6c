#pragma once

#include <png.h>

namespace renderer {

// Releases a libpng simplified-API image at the end of the scope, on every
// path out of a decode or an encode (png_image_free is safe on an image that
// is already released).
struct PngImageGuard {
    png_image& image;
    ~PngImageGuard() { png_image_free(&image); }
};

}  // namespace renderer

#pragma once

#include <cstddef>

#include "renderer/api.hpp"
#include "renderer/gl/pixel_format.hpp"

namespace renderer {

// How a read moves one pixel: GL format and type, and its bytes in client memory.
struct KORVANE_API PixelRead {
    unsigned int format;
    unsigned int type;
    std::size_t pixel_bytes;
};

// A rectangle of pixels: column x, row y, counted as the call that takes it says.
struct KORVANE_API PixelRect {
    int x;
    int y;
    int width;
    int height;
};

// The order a read writes rows in client memory: from the top of the image,
// as images are stored, or from the bottom, as GL numbers them (for a
// destination that reverses them again, such as a NumPy `a[::-1]` view).
enum class eRowOrder { TOP_FIRST, BOTTOM_FIRST };

// A colour attachment of `format` read in its own client layout, except half
// floats, which are read as float32.
KORVANE_LOCAL PixelRead ColorRead(PixelFormat const& format);
// One float of depth per pixel.
KORVANE_LOCAL PixelRead DepthRead();

// Reads `rect` (GL's rows: y from the bottom) of `framebuffer` (0: the
// current context's window) into `out`, tightly packed, rows in `rows`
// order; `read_buffer` (GL_COLOR_ATTACHMENTi, or 0 to keep the
// framebuffer's own) selects the colour attachment. `bytes` must be exactly
// what that needs (std::invalid_argument otherwise, before any GL call).
// Whatever pack state and read binding others left is restored afterwards.
// Needs a current context; the caller has checked that `framebuffer`
// belongs to it.
KORVANE_LOCAL void ReadFramebuffer(unsigned int framebuffer, unsigned int read_buffer, PixelRect const& rect,
                                   PixelRead const& how, void* out, std::size_t bytes,
                                   eRowOrder rows = eRowOrder::TOP_FIRST);

// The current context's window as RGBA bytes, after checking that a context
// is current (std::runtime_error otherwise).
KORVANE_API void ReadWindowPixels(int width, int height, unsigned char* out, std::size_t bytes);

}  // namespace renderer

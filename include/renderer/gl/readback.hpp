#pragma once

#include <cstddef>

#include "renderer/api.hpp"

namespace renderer {

// What one pixel of a readback holds: RGBA bytes, RGBA floats, or one depth float.
enum class ePixelRead { RGBA_UINT_8, RGBA_FLOAT_32, DEPTH_FLOAT_32 };

// Bytes of one pixel of that kind.
KORVANE_API std::size_t PixelReadBytes(ePixelRead kind);

// Reads the `width` x `height` rectangle at the origin of `framebuffer` (0:
// the current context's window) into `out`, tightly packed, rows from the top
// as images are stored. `bytes` must be exactly what that needs
// (std::invalid_argument otherwise, before any GL call). Whatever pack state
// and read binding others left is restored afterwards. Needs a current
// context; the caller has checked that `framebuffer` belongs to it.
KORVANE_API void ReadFramebuffer(unsigned int framebuffer, int width, int height, ePixelRead kind, void* out,
                                 std::size_t bytes);

// The current context's window, as ReadFramebuffer(0, ...), after checking
// that a context is current (std::runtime_error otherwise).
KORVANE_API void ReadWindowPixels(int width, int height, unsigned char* out, std::size_t bytes);

}  // namespace renderer

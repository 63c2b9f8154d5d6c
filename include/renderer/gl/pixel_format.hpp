#pragma once

#include <cstddef>
#include <string>

#include "renderer/api.hpp"

namespace renderer {

// The element type of one channel in client memory (a NumPy dtype).
enum class eScalarType { UINT_8, INT_8, UINT_16, INT_16, UINT_32, INT_32, FLOAT_16, FLOAT_32 };

// How shaders and reads see a format's values.
enum class eSampledAs { NORMALIZED, FLOAT, SIGNED_INTEGER, UNSIGNED_INTEGER, DEPTH, DEPTH_STENCIL };

// One texture or attachment format: its name ("r8", "rgba16f", "r32ui",
// "depth24_stencil8", ...), the GL internal format, and the client layout of
// its pixels (GL format and type, channel type and count). Every format the
// library knows is one row of one table (gl/detail/pixel_format_table.cpp).
struct KORVANE_API PixelFormat {
    char const* name;
    unsigned int internal_format;
    unsigned int format;
    unsigned int type;
    eScalarType scalar;
    int channels;
    eSampledAs sampled_as;

    KORVANE_LOCAL std::size_t PixelBytes() const;
    bool IsInteger() const {
        return sampled_as == eSampledAs::SIGNED_INTEGER || sampled_as == eSampledAs::UNSIGNED_INTEGER;
    }
    bool IsDepth() const { return sampled_as == eSampledAs::DEPTH || sampled_as == eSampledAs::DEPTH_STENCIL; }
    bool HasStencil() const { return sampled_as == eSampledAs::DEPTH_STENCIL; }
    bool IsColor() const { return !IsDepth(); }
};

KORVANE_LOCAL std::size_t ScalarBytes(eScalarType scalar);
KORVANE_API char const* ScalarName(eScalarType scalar);

// The format of that name; an unknown name throws std::invalid_argument
// listing the known ones.
KORVANE_API PixelFormat const& PixelFormatNamed(std::string const& name);

// The format client arrays of that channel type and count (1 .. 4) are
// stored in: uint8 as normalised bytes (r8 .. rgba8), the other integer types
// as integer formats (r16ui, r32i, ...), float16 and float32 as float formats.
// Throws std::invalid_argument for a channel count outside 1 .. 4.
KORVANE_API PixelFormat const& PixelFormatFor(eScalarType scalar, int channels);

// "r8, rg8, ..." for messages.
KORVANE_LOCAL std::string PixelFormatNames();

}  // namespace renderer

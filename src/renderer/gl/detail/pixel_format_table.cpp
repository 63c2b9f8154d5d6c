#include "gl/detail/pixel_format_table.hpp"

#include <iterator>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

namespace {

using S = eScalarType;
using A = eSampledAs;

// Four channel counts of one family, in lookup order r, rg, rgb, rgba.
#define KORVANE_FAMILY(prefix, suffix, internal_suffix, base, gl_type, scalar, sampled)              \
    {"r" prefix suffix, GL_R##internal_suffix, GL_RED##base, gl_type, scalar, 1, sampled},           \
        {"rg" prefix suffix, GL_RG##internal_suffix, GL_RG##base, gl_type, scalar, 2, sampled},      \
        {"rgb" prefix suffix, GL_RGB##internal_suffix, GL_RGB##base, gl_type, scalar, 3, sampled}, { \
        "rgba" prefix suffix, GL_RGBA##internal_suffix, GL_RGBA##base, gl_type, scalar, 4, sampled   \
    }

constexpr PixelFormat kRows[] = {
    KORVANE_FAMILY("8", "", 8, , GL_UNSIGNED_BYTE, S::UINT_8, A::NORMALIZED),
    KORVANE_FAMILY("8", "ui", 8UI, _INTEGER, GL_UNSIGNED_BYTE, S::UINT_8, A::UNSIGNED_INTEGER),
    KORVANE_FAMILY("8", "i", 8I, _INTEGER, GL_BYTE, S::INT_8, A::SIGNED_INTEGER),
    KORVANE_FAMILY("16", "ui", 16UI, _INTEGER, GL_UNSIGNED_SHORT, S::UINT_16, A::UNSIGNED_INTEGER),
    KORVANE_FAMILY("16", "", 16, , GL_UNSIGNED_SHORT, S::UINT_16, A::NORMALIZED),
    KORVANE_FAMILY("16", "i", 16I, _INTEGER, GL_SHORT, S::INT_16, A::SIGNED_INTEGER),
    KORVANE_FAMILY("32", "ui", 32UI, _INTEGER, GL_UNSIGNED_INT, S::UINT_32, A::UNSIGNED_INTEGER),
    KORVANE_FAMILY("32", "i", 32I, _INTEGER, GL_INT, S::INT_32, A::SIGNED_INTEGER),
    KORVANE_FAMILY("16", "f", 16F, , GL_HALF_FLOAT, S::FLOAT_16, A::FLOAT),
    KORVANE_FAMILY("32", "f", 32F, , GL_FLOAT, S::FLOAT_32, A::FLOAT),
    {"depth16", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_FLOAT, S::FLOAT_32, 1, A::DEPTH},
    {"depth24", GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, S::FLOAT_32, 1, A::DEPTH},
    {"depth32f", GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, S::FLOAT_32, 1, A::DEPTH},
    // Depth in the high 24 bits, stencil in the low 8, one uint32 per pixel.
    {"depth24_stencil8", GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S::UINT_32, 1, A::DEPTH_STENCIL},
    // Two uint32 per pixel: the bits of a float32 depth, then stencil in the low 8 bits.
    {"depth32f_stencil8", GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, S::UINT_32, 2,
     A::DEPTH_STENCIL},
};

#undef KORVANE_FAMILY

}  // namespace

PixelFormatTable PixelFormats() { return {kRows, std::size(kRows)}; }

}  // namespace renderer

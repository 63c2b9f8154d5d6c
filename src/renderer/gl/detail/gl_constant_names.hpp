/*
 * Each table pairs a lower-case name with its GL enum, listed in the order the error message shows
 * them. ConstantNamed turns a name into its value by a linear scan. NameOfConstant does the
 * reverse and falls back to "unknown". The same GL value can appear in several tables, for example
 * GL_ZERO in both the blend factors and the stencil ops, so a lookup always names which table it
 * searches.
 */
#pragma once

// GL constants by their lower-case names, as the Python API takes them. A
// name not in the table throws std::invalid_argument listing the accepted
// ones, so a typo is reported instead of reaching GL.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

// `name` is compared exactly, so matching is case-sensitive.
struct NamedConstant {
    char const* name;
    GLenum value;
};

template <std::size_t N>
GLenum ConstantNamed(char const* what, std::string const& name, const NamedConstant (&table)[N]) {
    // The list of accepted names grows during the same scan, so it is complete only when no entry
    // matched. For example, "side" looked up in kCullFaces throws "unknown <what> 'side': use one
    // of 'back', 'front', 'front_and_back'".
    std::string accepted;
    for (auto const& entry : table) {
        if (name == entry.name) return entry.value;
        accepted += (accepted.empty() ? "'" : ", '") + std::string(entry.name) + "'";
    }
    throw std::invalid_argument("unknown " + std::string(what) + " '" + name + "': use one of " + accepted);
}

template <std::size_t N>
char const* NameOfConstant(GLenum value, const NamedConstant (&table)[N]) {
    for (auto const& entry : table) {
        if (entry.value == value) return entry.name;
    }
    // Returns the first entry holding `value`; a value absent from the table gives "unknown"
    // rather than an error.
    return "unknown";
}

inline constexpr NamedConstant kCompareFunctions[] = {
    {"never", GL_NEVER},     {"less", GL_LESS},         {"equal", GL_EQUAL},   {"lequal", GL_LEQUAL},
    {"greater", GL_GREATER}, {"notequal", GL_NOTEQUAL}, {"gequal", GL_GEQUAL}, {"always", GL_ALWAYS},
};

// Only minification takes the mipmap modes; GL's magnification filter accepts just nearest and
// linear, hence the separate kMagFilters table.
inline constexpr NamedConstant kMinFilters[] = {
    {"nearest", GL_NEAREST},
    {"linear", GL_LINEAR},
    {"nearest_mipmap_nearest", GL_NEAREST_MIPMAP_NEAREST},
    {"linear_mipmap_nearest", GL_LINEAR_MIPMAP_NEAREST},
    {"nearest_mipmap_linear", GL_NEAREST_MIPMAP_LINEAR},
    {"linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR},
};

inline constexpr NamedConstant kMagFilters[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};

inline constexpr NamedConstant kWrapModes[] = {
    {"repeat", GL_REPEAT},
    {"mirrored_repeat", GL_MIRRORED_REPEAT},
    {"clamp_to_edge", GL_CLAMP_TO_EDGE},
    {"clamp_to_border", GL_CLAMP_TO_BORDER},
};

inline constexpr NamedConstant kBlendFactors[] = {
    {"zero", GL_ZERO},
    {"one", GL_ONE},
    {"src_color", GL_SRC_COLOR},
    {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
    {"dst_color", GL_DST_COLOR},
    {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR},
    {"src_alpha", GL_SRC_ALPHA},
    {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
    {"dst_alpha", GL_DST_ALPHA},
    {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
    {"constant_color", GL_CONSTANT_COLOR},
    {"one_minus_constant_color", GL_ONE_MINUS_CONSTANT_COLOR},
    {"constant_alpha", GL_CONSTANT_ALPHA},
    {"one_minus_constant_alpha", GL_ONE_MINUS_CONSTANT_ALPHA},
    {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE},
};

inline constexpr NamedConstant kBlendEquations[] = {
    {"add", GL_FUNC_ADD},
    {"subtract", GL_FUNC_SUBTRACT},
    {"reverse_subtract", GL_FUNC_REVERSE_SUBTRACT},
    {"min", GL_MIN},
    {"max", GL_MAX},
};

inline constexpr NamedConstant kCullFaces[] = {
    {"back", GL_BACK}, {"front", GL_FRONT}, {"front_and_back", GL_FRONT_AND_BACK}};

inline constexpr NamedConstant kFrontFaces[] = {{"ccw", GL_CCW}, {"cw", GL_CW}};

inline constexpr NamedConstant kPolygonModes[] = {{"fill", GL_FILL}, {"line", GL_LINE}, {"point", GL_POINT}};

inline constexpr NamedConstant kStencilOps[] = {
    {"keep", GL_KEEP},           {"zero", GL_ZERO}, {"replace", GL_REPLACE},     {"incr", GL_INCR},
    {"incr_wrap", GL_INCR_WRAP}, {"decr", GL_DECR}, {"decr_wrap", GL_DECR_WRAP}, {"invert", GL_INVERT},
};

// glBlitFramebuffer takes only nearest or linear, so this table lists just those two.
inline constexpr NamedConstant kBlitFilters[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};

}  // namespace renderer

#pragma once

// The vertex attribute types GL reports for a program's inputs
// (glGetActiveAttrib), with what a buffer must hold for each: its GLSL name,
// the kind of its components, and its shape. A matrix takes one attribute
// location per column.

#include "gl/detail/gl_loader.hpp"

namespace renderer {

enum class eAttributeKind { FLOAT, INT, UINT, DOUBLE };

struct AttributeType {
    GLenum type;
    char const* glsl;
    eAttributeKind kind;
    unsigned int columns;  // 1 for scalars and vectors
    unsigned int rows;     // components per column
};

inline constexpr AttributeType kAttributeTypes[] = {
    {GL_FLOAT, "float", eAttributeKind::FLOAT, 1, 1},
    {GL_FLOAT_VEC2, "vec2", eAttributeKind::FLOAT, 1, 2},
    {GL_FLOAT_VEC3, "vec3", eAttributeKind::FLOAT, 1, 3},
    {GL_FLOAT_VEC4, "vec4", eAttributeKind::FLOAT, 1, 4},
    {GL_INT, "int", eAttributeKind::INT, 1, 1},
    {GL_INT_VEC2, "ivec2", eAttributeKind::INT, 1, 2},
    {GL_INT_VEC3, "ivec3", eAttributeKind::INT, 1, 3},
    {GL_INT_VEC4, "ivec4", eAttributeKind::INT, 1, 4},
    {GL_UNSIGNED_INT, "uint", eAttributeKind::UINT, 1, 1},
    {GL_UNSIGNED_INT_VEC2, "uvec2", eAttributeKind::UINT, 1, 2},
    {GL_UNSIGNED_INT_VEC3, "uvec3", eAttributeKind::UINT, 1, 3},
    {GL_UNSIGNED_INT_VEC4, "uvec4", eAttributeKind::UINT, 1, 4},
    {GL_FLOAT_MAT2, "mat2", eAttributeKind::FLOAT, 2, 2},
    {GL_FLOAT_MAT3, "mat3", eAttributeKind::FLOAT, 3, 3},
    {GL_FLOAT_MAT4, "mat4", eAttributeKind::FLOAT, 4, 4},
    {GL_FLOAT_MAT2x3, "mat2x3", eAttributeKind::FLOAT, 2, 3},
    {GL_FLOAT_MAT2x4, "mat2x4", eAttributeKind::FLOAT, 2, 4},
    {GL_FLOAT_MAT3x2, "mat3x2", eAttributeKind::FLOAT, 3, 2},
    {GL_FLOAT_MAT3x4, "mat3x4", eAttributeKind::FLOAT, 3, 4},
    {GL_FLOAT_MAT4x2, "mat4x2", eAttributeKind::FLOAT, 4, 2},
    {GL_FLOAT_MAT4x3, "mat4x3", eAttributeKind::FLOAT, 4, 3},
    {GL_DOUBLE, "double", eAttributeKind::DOUBLE, 1, 1},
    {GL_DOUBLE_VEC2, "dvec2", eAttributeKind::DOUBLE, 1, 2},
    {GL_DOUBLE_VEC3, "dvec3", eAttributeKind::DOUBLE, 1, 3},
    {GL_DOUBLE_VEC4, "dvec4", eAttributeKind::DOUBLE, 1, 4},
};

// The entry for `type`; a type outside the table reads as one float column,
// which is how GL treats any other single-location input.
inline AttributeType FindAttributeType(GLenum type) {
    for (auto const& entry : kAttributeTypes) {
        if (entry.type == type) return entry;
    }
    return {type, "unknown", eAttributeKind::FLOAT, 1, 4};
}

}  // namespace renderer

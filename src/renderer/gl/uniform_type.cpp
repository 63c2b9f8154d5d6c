/*
 * Describes every OpenGL uniform type the renderer recognises: its GLSL name, what kind of value
 * it holds, its shape in columns and rows, and, for samplers, the texture target it reads and
 * whether it compares depth. Three constexpr helpers fill in the fields a kind does not use, the
 * kUniformTypes table lists one entry per GL enum, and FindUniformType scans that table and falls
 * back to a fixed entry for enums it lacks.
 */
#include "renderer/gl/uniform_type.hpp"

#include "gl/detail/gl_loader.hpp"

namespace renderer {

namespace {

using K = eUniformKind;

// Builds plain values: scalars, vectors, matrices and bools. Target is 0 and shadow false because
// no texture is bound. A vector is one column of N rows, so vec3 is (1, 3), while mat2x3 is (2, 3)
// and mat4x2 is (4, 2).
constexpr UniformType Value(GLenum type, char const* glsl, K kind, int columns, int rows) {
    return {type, glsl, kind, columns, rows, 0, false};
}

// Builds samplers: always kind SAMPLER and shape 1x1. Target is the texture target the sampler
// reads; shadow defaults to false and is set only for depth-comparison samplers.
constexpr UniformType Sampler(GLenum type, char const* glsl, GLenum target, bool shadow = false) {
    return {type, glsl, K::SAMPLER, 1, 1, target, shadow};
}

// Builds images: kind IMAGE and shape 1x1, with neither a texture target nor a shadow flag.
constexpr UniformType Image(GLenum type, char const* glsl) { return {type, glsl, K::IMAGE, 1, 1, 0, false}; }

// Each GL enum appears once, so the order of entries does not change any lookup result; a
// duplicate added later would never be returned, because FindUniformType stops at the first match.
constexpr UniformType kUniformTypes[] = {
    Value(GL_FLOAT, "float", K::FLOAT, 1, 1),
    Value(GL_FLOAT_VEC2, "vec2", K::FLOAT, 1, 2),
    Value(GL_FLOAT_VEC3, "vec3", K::FLOAT, 1, 3),
    Value(GL_FLOAT_VEC4, "vec4", K::FLOAT, 1, 4),
    Value(GL_DOUBLE, "double", K::DOUBLE, 1, 1),
    Value(GL_DOUBLE_VEC2, "dvec2", K::DOUBLE, 1, 2),
    Value(GL_DOUBLE_VEC3, "dvec3", K::DOUBLE, 1, 3),
    Value(GL_DOUBLE_VEC4, "dvec4", K::DOUBLE, 1, 4),
    Value(GL_INT, "int", K::INT, 1, 1),
    Value(GL_INT_VEC2, "ivec2", K::INT, 1, 2),
    Value(GL_INT_VEC3, "ivec3", K::INT, 1, 3),
    Value(GL_INT_VEC4, "ivec4", K::INT, 1, 4),
    Value(GL_UNSIGNED_INT, "uint", K::UINT, 1, 1),
    Value(GL_UNSIGNED_INT_VEC2, "uvec2", K::UINT, 1, 2),
    Value(GL_UNSIGNED_INT_VEC3, "uvec3", K::UINT, 1, 3),
    Value(GL_UNSIGNED_INT_VEC4, "uvec4", K::UINT, 1, 4),
    Value(GL_BOOL, "bool", K::BOOL, 1, 1),
    Value(GL_BOOL_VEC2, "bvec2", K::BOOL, 1, 2),
    Value(GL_BOOL_VEC3, "bvec3", K::BOOL, 1, 3),
    Value(GL_BOOL_VEC4, "bvec4", K::BOOL, 1, 4),
    Value(GL_FLOAT_MAT2, "mat2", K::FLOAT, 2, 2),
    Value(GL_FLOAT_MAT3, "mat3", K::FLOAT, 3, 3),
    Value(GL_FLOAT_MAT4, "mat4", K::FLOAT, 4, 4),
    Value(GL_FLOAT_MAT2x3, "mat2x3", K::FLOAT, 2, 3),
    Value(GL_FLOAT_MAT2x4, "mat2x4", K::FLOAT, 2, 4),
    Value(GL_FLOAT_MAT3x2, "mat3x2", K::FLOAT, 3, 2),
    Value(GL_FLOAT_MAT3x4, "mat3x4", K::FLOAT, 3, 4),
    Value(GL_FLOAT_MAT4x2, "mat4x2", K::FLOAT, 4, 2),
    Value(GL_FLOAT_MAT4x3, "mat4x3", K::FLOAT, 4, 3),
    Value(GL_DOUBLE_MAT2, "dmat2", K::DOUBLE, 2, 2),
    Value(GL_DOUBLE_MAT3, "dmat3", K::DOUBLE, 3, 3),
    Value(GL_DOUBLE_MAT4, "dmat4", K::DOUBLE, 4, 4),
    Value(GL_DOUBLE_MAT2x3, "dmat2x3", K::DOUBLE, 2, 3),
    Value(GL_DOUBLE_MAT2x4, "dmat2x4", K::DOUBLE, 2, 4),
    Value(GL_DOUBLE_MAT3x2, "dmat3x2", K::DOUBLE, 3, 2),
    Value(GL_DOUBLE_MAT3x4, "dmat3x4", K::DOUBLE, 3, 4),
    Value(GL_DOUBLE_MAT4x2, "dmat4x2", K::DOUBLE, 4, 2),
    Value(GL_DOUBLE_MAT4x3, "dmat4x3", K::DOUBLE, 4, 3),
    Sampler(GL_SAMPLER_1D, "sampler1D", GL_TEXTURE_1D),
    Sampler(GL_SAMPLER_2D, "sampler2D", GL_TEXTURE_2D),
    Sampler(GL_SAMPLER_3D, "sampler3D", GL_TEXTURE_3D),
    Sampler(GL_SAMPLER_CUBE, "samplerCube", GL_TEXTURE_CUBE_MAP),
    Sampler(GL_SAMPLER_1D_ARRAY, "sampler1DArray", GL_TEXTURE_1D_ARRAY),
    Sampler(GL_SAMPLER_2D_ARRAY, "sampler2DArray", GL_TEXTURE_2D_ARRAY),
    Sampler(GL_SAMPLER_CUBE_MAP_ARRAY, "samplerCubeArray", GL_TEXTURE_CUBE_MAP_ARRAY),
    Sampler(GL_SAMPLER_2D_RECT, "sampler2DRect", GL_TEXTURE_RECTANGLE),
    Sampler(GL_SAMPLER_2D_MULTISAMPLE, "sampler2DMS", GL_TEXTURE_2D_MULTISAMPLE),
    Sampler(GL_SAMPLER_2D_MULTISAMPLE_ARRAY, "sampler2DMSArray", GL_TEXTURE_2D_MULTISAMPLE_ARRAY),
    Sampler(GL_SAMPLER_BUFFER, "samplerBuffer", GL_TEXTURE_BUFFER),
    Sampler(GL_SAMPLER_1D_SHADOW, "sampler1DShadow", GL_TEXTURE_1D, true),
    Sampler(GL_SAMPLER_2D_SHADOW, "sampler2DShadow", GL_TEXTURE_2D, true),
    Sampler(GL_SAMPLER_CUBE_SHADOW, "samplerCubeShadow", GL_TEXTURE_CUBE_MAP, true),
    Sampler(GL_SAMPLER_1D_ARRAY_SHADOW, "sampler1DArrayShadow", GL_TEXTURE_1D_ARRAY, true),
    Sampler(GL_SAMPLER_2D_ARRAY_SHADOW, "sampler2DArrayShadow", GL_TEXTURE_2D_ARRAY, true),
    Sampler(GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW, "samplerCubeArrayShadow", GL_TEXTURE_CUBE_MAP_ARRAY, true),
    Sampler(GL_SAMPLER_2D_RECT_SHADOW, "sampler2DRectShadow", GL_TEXTURE_RECTANGLE, true),
    // Integer samplers read integer textures only, never depth: no target kept.
    Sampler(GL_INT_SAMPLER_1D, "isampler1D", 0),
    Sampler(GL_INT_SAMPLER_2D, "isampler2D", 0),
    Sampler(GL_INT_SAMPLER_3D, "isampler3D", 0),
    Sampler(GL_INT_SAMPLER_CUBE, "isamplerCube", 0),
    Sampler(GL_INT_SAMPLER_1D_ARRAY, "isampler1DArray", 0),
    Sampler(GL_INT_SAMPLER_2D_ARRAY, "isampler2DArray", 0),
    Sampler(GL_INT_SAMPLER_CUBE_MAP_ARRAY, "isamplerCubeArray", 0),
    Sampler(GL_INT_SAMPLER_2D_RECT, "isampler2DRect", 0),
    Sampler(GL_INT_SAMPLER_2D_MULTISAMPLE, "isampler2DMS", 0),
    Sampler(GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, "isampler2DMSArray", 0),
    Sampler(GL_INT_SAMPLER_BUFFER, "isamplerBuffer", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_1D, "usampler1D", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_2D, "usampler2D", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_3D, "usampler3D", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_CUBE, "usamplerCube", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_1D_ARRAY, "usampler1DArray", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_2D_ARRAY, "usampler2DArray", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY, "usamplerCubeArray", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_2D_RECT, "usampler2DRect", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, "usampler2DMS", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, "usampler2DMSArray", 0),
    Sampler(GL_UNSIGNED_INT_SAMPLER_BUFFER, "usamplerBuffer", 0),
    Image(GL_IMAGE_1D, "image1D"),
    Image(GL_IMAGE_2D, "image2D"),
    Image(GL_IMAGE_3D, "image3D"),
    Image(GL_IMAGE_2D_RECT, "image2DRect"),
    Image(GL_IMAGE_CUBE, "imageCube"),
    Image(GL_IMAGE_BUFFER, "imageBuffer"),
    Image(GL_IMAGE_1D_ARRAY, "image1DArray"),
    Image(GL_IMAGE_2D_ARRAY, "image2DArray"),
    Image(GL_IMAGE_CUBE_MAP_ARRAY, "imageCubeArray"),
    Image(GL_IMAGE_2D_MULTISAMPLE, "image2DMS"),
    Image(GL_IMAGE_2D_MULTISAMPLE_ARRAY, "image2DMSArray"),
    Image(GL_INT_IMAGE_1D, "iimage1D"),
    Image(GL_INT_IMAGE_2D, "iimage2D"),
    Image(GL_INT_IMAGE_3D, "iimage3D"),
    Image(GL_INT_IMAGE_2D_RECT, "iimage2DRect"),
    Image(GL_INT_IMAGE_CUBE, "iimageCube"),
    Image(GL_INT_IMAGE_BUFFER, "iimageBuffer"),
    Image(GL_INT_IMAGE_1D_ARRAY, "iimage1DArray"),
    Image(GL_INT_IMAGE_2D_ARRAY, "iimage2DArray"),
    Image(GL_INT_IMAGE_CUBE_MAP_ARRAY, "iimageCubeArray"),
    Image(GL_INT_IMAGE_2D_MULTISAMPLE, "iimage2DMS"),
    Image(GL_INT_IMAGE_2D_MULTISAMPLE_ARRAY, "iimage2DMSArray"),
    Image(GL_UNSIGNED_INT_IMAGE_1D, "uimage1D"),
    Image(GL_UNSIGNED_INT_IMAGE_2D, "uimage2D"),
    Image(GL_UNSIGNED_INT_IMAGE_3D, "uimage3D"),
    Image(GL_UNSIGNED_INT_IMAGE_2D_RECT, "uimage2DRect"),
    Image(GL_UNSIGNED_INT_IMAGE_CUBE, "uimageCube"),
    Image(GL_UNSIGNED_INT_IMAGE_BUFFER, "uimageBuffer"),
    Image(GL_UNSIGNED_INT_IMAGE_1D_ARRAY, "uimage1DArray"),
    Image(GL_UNSIGNED_INT_IMAGE_2D_ARRAY, "uimage2DArray"),
    Image(GL_UNSIGNED_INT_IMAGE_CUBE_MAP_ARRAY, "uimageCubeArray"),
    Image(GL_UNSIGNED_INT_IMAGE_2D_MULTISAMPLE, "uimage2DMS"),
    Image(GL_UNSIGNED_INT_IMAGE_2D_MULTISAMPLE_ARRAY, "uimage2DMSArray"),
    // Atomic counters live in buffers: no uniform write reaches them.
    {GL_UNSIGNED_INT_ATOMIC_COUNTER, "atomic_uint", K::OPAQUE, 1, 1, 0, false},
};

}  // namespace

// Linear scan over the whole table, comparing only gl_type. The returned reference points into
// static constexpr storage, so it stays valid for the whole program and callers may keep it.
UniformType const& FindUniformType(unsigned int gl_type) {
    for (auto const& entry : kUniformTypes) {
        if (entry.gl_type == gl_type) return entry;
    }
    // A fallback for enums not in the table. Its gl_type of 0 is the only thing that tells it
    // apart from the atomic_uint entry, which also has kind OPAQUE and shape 1x1. The glsl text is
    // a phrase, so a message that prints the GLSL name still reads sensibly.
    static constexpr UniformType kUnknown{0, "a type this library does not know", K::OPAQUE, 1, 1, 0, false};
    return kUnknown;
}

}  // namespace renderer

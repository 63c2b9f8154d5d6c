#pragma once

#include <string>

#include "renderer/api.hpp"
#include "renderer/image/texture_format.hpp"
#include "renderer/named_code.hpp"

namespace renderer {

// Each enumeration once, as a table X(name, value) in value order: the
// enumeration, its names (EnumNames, ToString) and the Python enumeration are
// made from it (RENDERER_ENUMERATION, named_code.hpp). eTextureFormat and
// eStorageType, the layout and channel type of decoded pixels, are the image
// room's (image/texture_format.hpp).
#define RENDERER_FOR_EACH_WINDOW_BACKEND(X) X(TYPE_NONE, 0) X(TYPE_GLFW, 1) X(TYPE_EGL, 2)

#define RENDERER_FOR_EACH_PROJECTION_TYPE(X) X(PERSPECTIVE, 0) X(ORTHOGRAPHIC, 1)

#define RENDERER_FOR_EACH_SHADER_TYPE(X) \
    X(VERTEX, 0)                         \
    X(FRAGMENT, 1)                       \
    X(GEOMETRY, 2)                       \
    X(COMPUTE, 3)                        \
    X(TESSELLATION_CONTROL, 4)           \
    X(TESSELLATION_EVALUATION, 5)

#define RENDERER_FOR_EACH_ELEMENT_TYPE(X) \
    X(FLOAT_1, 0)                         \
    X(FLOAT_2, 1)                         \
    X(FLOAT_3, 2)                         \
    X(FLOAT_4, 3)                         \
    X(INT_1, 4)                           \
    X(INT_2, 5)                           \
    X(INT_3, 6)                           \
    X(INT_4, 7)

#define RENDERER_FOR_EACH_BUFFER_USAGE(X) X(STATIC, 0) X(DYNAMIC, 1)

#define RENDERER_FOR_EACH_TEXTURE_WRAP(X) X(REPEAT, 0) X(REPEAT_MIRROR, 1) X(CLAMP_TO_EDGE, 2) X(CLAMP_TO_BORDER, 3)

#define RENDERER_FOR_EACH_TEXTURE_FILTER(X) \
    X(NEAREST, 0)                           \
    X(LINEAR, 1)                            \
    X(NEAREST_MIPMAP_NEAREST, 2)            \
    X(LINEAR_MIPMAP_NEAREST, 3)             \
    X(NEAREST_MIPMAP_LINEAR, 4)             \
    X(LINEAR_MIPMAP_LINEAR, 5)

#define RENDERER_FOR_EACH_TEXTURE_INT_FORMAT(X) X(RED, 0) X(RG, 1) X(RGB, 2) X(RGBA, 3) X(DEPTH, 4) X(DEPTH_STENCIL, 5)

// PATCHES feeds a tessellation program (OpenGL 4.0), set_patch_vertices a patch.
#define RENDERER_FOR_EACH_PRIMITIVE(X) \
    X(POINTS, 0) X(LINES, 1) X(LINE_STRIP, 2) X(TRIANGLES, 3) X(TRIANGLE_STRIP, 4) X(TRIANGLE_FAN, 5) X(PATCHES, 6)

RENDERER_ENUMERATION(eWindowBackend, RENDERER_FOR_EACH_WINDOW_BACKEND)
RENDERER_ENUMERATION(eProjectionType, RENDERER_FOR_EACH_PROJECTION_TYPE)
RENDERER_ENUMERATION(eShaderType, RENDERER_FOR_EACH_SHADER_TYPE)
RENDERER_ENUMERATION(eElementType, RENDERER_FOR_EACH_ELEMENT_TYPE)
RENDERER_ENUMERATION(eBufferUsage, RENDERER_FOR_EACH_BUFFER_USAGE)
RENDERER_ENUMERATION(eTextureWrap, RENDERER_FOR_EACH_TEXTURE_WRAP)
RENDERER_ENUMERATION(eTextureFilter, RENDERER_FOR_EACH_TEXTURE_FILTER)
RENDERER_ENUMERATION(eTextureIntFormat, RENDERER_FOR_EACH_TEXTURE_INT_FORMAT)
RENDERER_ENUMERATION(ePrimitive, RENDERER_FOR_EACH_PRIMITIVE)

}  // namespace renderer

#pragma once

#include <string>

namespace renderer {

enum class eWindowBackend { TYPE_NONE = 0, TYPE_GLFW = 1, TYPE_EGL = 2 };

enum class eProjectionType { PERSPECTIVE = 0, ORTHOGRAPHIC = 1 };

enum class eShaderType {
    VERTEX = 0,
    FRAGMENT = 1,
    GEOMETRY = 2,
    COMPUTE = 3,
    TESSELLATION_CONTROL = 4,
    TESSELLATION_EVALUATION = 5,
};

enum class eElementType { FLOAT_1 = 0, FLOAT_2, FLOAT_3, FLOAT_4, INT_1, INT_2, INT_3, INT_4 };

enum class eBufferUsage { STATIC = 0, DYNAMIC = 1 };

enum class eTextureFormat { RGB = 0, RGBA = 1, BGRA = 2, DEPTH = 3, STENCIL = 4 };

enum class eStorageType { UINT_8 = 0, UINT_32 = 1, FLOAT_32 = 2 };

enum class eTextureWrap { REPEAT = 0, REPEAT_MIRROR = 1, CLAMP_TO_EDGE = 2, CLAMP_TO_BORDER = 3 };

enum class eTextureFilter {
    NEAREST = 0,
    LINEAR = 1,
    NEAREST_MIPMAP_NEAREST = 2,
    LINEAR_MIPMAP_NEAREST = 3,
    NEAREST_MIPMAP_LINEAR = 4,
    LINEAR_MIPMAP_LINEAR = 5,
};

enum class eTextureIntFormat { RED = 0, RG = 1, RGB = 2, RGBA = 3, DEPTH = 4, DEPTH_STENCIL = 5 };

enum class ePrimitive { POINTS = 0, LINES, LINE_STRIP, TRIANGLES, TRIANGLE_STRIP, TRIANGLE_FAN };

// Member names ("TYPE_EGL", "VERTEX", ...); a value that names no member gives
// "UNKNOWN(<value>)".
std::string ToString(eWindowBackend const& value);
std::string ToString(eProjectionType const& value);
std::string ToString(eShaderType const& value);
std::string ToString(eElementType const& value);
std::string ToString(eBufferUsage const& value);
std::string ToString(eTextureFormat const& value);
std::string ToString(eStorageType const& value);
std::string ToString(eTextureWrap const& value);
std::string ToString(eTextureFilter const& value);
std::string ToString(eTextureIntFormat const& value);
std::string ToString(ePrimitive const& value);

}  // namespace renderer

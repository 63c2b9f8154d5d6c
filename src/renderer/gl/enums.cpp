#include "renderer/gl/enums.hpp"

#include <array>
#include <string_view>

namespace renderer {

namespace {

// Names indexed by value; the enumerations are dense from 0.
template <typename Enum, std::size_t N>
std::string NameOf(Enum value, const std::array<std::string_view, N>& names) {
    const auto index = static_cast<int>(value);
    if (index >= 0 && static_cast<std::size_t>(index) < N) {
        return std::string(names[static_cast<std::size_t>(index)]);
    }
    return "UNKNOWN(" + std::to_string(index) + ")";
}

}  // namespace

std::string ToString(eWindowBackend const& value) {
    static constexpr std::array<std::string_view, 3> names{"TYPE_NONE", "TYPE_GLFW", "TYPE_EGL"};
    return NameOf(value, names);
}

std::string ToString(eProjectionType const& value) {
    static constexpr std::array<std::string_view, 2> names{"PERSPECTIVE", "ORTHOGRAPHIC"};
    return NameOf(value, names);
}

std::string ToString(eShaderType const& value) {
    static constexpr std::array<std::string_view, 6> names{
        "VERTEX", "FRAGMENT", "GEOMETRY", "COMPUTE", "TESSELLATION_CONTROL", "TESSELLATION_EVALUATION"};
    return NameOf(value, names);
}

std::string ToString(eElementType const& value) {
    static constexpr std::array<std::string_view, 8> names{"FLOAT_1", "FLOAT_2", "FLOAT_3", "FLOAT_4",
                                                           "INT_1",   "INT_2",   "INT_3",   "INT_4"};
    return NameOf(value, names);
}

std::string ToString(eBufferUsage const& value) {
    static constexpr std::array<std::string_view, 2> names{"STATIC", "DYNAMIC"};
    return NameOf(value, names);
}

std::string ToString(eTextureFormat const& value) {
    static constexpr std::array<std::string_view, 5> names{"RGB", "RGBA", "BGRA", "DEPTH", "STENCIL"};
    return NameOf(value, names);
}

std::string ToString(eStorageType const& value) {
    static constexpr std::array<std::string_view, 3> names{"UINT_8", "UINT_32", "FLOAT_32"};
    return NameOf(value, names);
}

std::string ToString(eTextureWrap const& value) {
    static constexpr std::array<std::string_view, 4> names{"REPEAT", "REPEAT_MIRROR", "CLAMP_TO_EDGE",
                                                           "CLAMP_TO_BORDER"};
    return NameOf(value, names);
}

std::string ToString(eTextureFilter const& value) {
    static constexpr std::array<std::string_view, 6> names{"NEAREST",
                                                           "LINEAR",
                                                           "NEAREST_MIPMAP_NEAREST",
                                                           "LINEAR_MIPMAP_NEAREST",
                                                           "NEAREST_MIPMAP_LINEAR",
                                                           "LINEAR_MIPMAP_LINEAR"};
    return NameOf(value, names);
}

std::string ToString(eTextureIntFormat const& value) {
    static constexpr std::array<std::string_view, 6> names{"RED", "RG", "RGB", "RGBA", "DEPTH", "DEPTH_STENCIL"};
    return NameOf(value, names);
}

std::string ToString(ePrimitive const& value) {
    static constexpr std::array<std::string_view, 6> names{"POINTS",    "LINES",          "LINE_STRIP",
                                                           "TRIANGLES", "TRIANGLE_STRIP", "TRIANGLE_FAN"};
    return NameOf(value, names);
}

}  // namespace renderer

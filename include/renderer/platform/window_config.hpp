/*
 * Settings a window is made from; TYPE_NONE lets the Window pick the back-end.
 */
#pragma once

#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"

namespace renderer {

struct KORVANE_API WindowConfig {
    eWindowBackend backend = eWindowBackend::TYPE_NONE;
    int width = 1024;
    int height = 768;
    std::string title = "Application Window";
    math::Vector4<float> clear_color{0.2f, 0.2f, 0.2f, 1.0f};
    // 3.3 is the lowest version a Window accepts.
    int gl_version_major = 3;
    int gl_version_minor = 3;
};

}  // namespace renderer

#pragma once

#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/enums.hpp"

namespace renderer {

// The GL mode of a primitive; `what` names the call in the error for a value
// outside the enumeration.
inline GLenum ToGLPrimitive(ePrimitive primitive, char const* what) {
    switch (primitive) {
        case ePrimitive::POINTS:
            return GL_POINTS;
        case ePrimitive::LINES:
            return GL_LINES;
        case ePrimitive::LINE_STRIP:
            return GL_LINE_STRIP;
        case ePrimitive::TRIANGLES:
            return GL_TRIANGLES;
        case ePrimitive::TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP;
        case ePrimitive::TRIANGLE_FAN:
            return GL_TRIANGLE_FAN;
    }
    throw std::invalid_argument(std::string(what) + ": primitive " + std::to_string(static_cast<int>(primitive)) +
                                " names no primitive");
}

}  // namespace renderer

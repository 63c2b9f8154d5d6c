#pragma once

#include <stdexcept>
#include <string>

#include "gl/detail/gl_feature.hpp"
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
        case ePrimitive::PATCHES:
            return GL_PATCHES;
    }
    throw std::invalid_argument(std::string(what) + ": primitive " + std::to_string(static_cast<int>(primitive)) +
                                " names no primitive");
}

// Patches need OpenGL 4.0 and a bound program with a tessellation evaluation
// stage: without one GL refuses the draw and says so only through
// glGetError. Other primitives cost one comparison here.
inline void CheckPatchDraw(GLenum mode, char const* what) {
    if (mode != GL_PATCHES) return;
    RequireGLVersion(4, 0, std::string(what) + " with Primitive.PATCHES");
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint count = 0;
    if (program != 0) glGetProgramiv(static_cast<GLuint>(program), GL_ATTACHED_SHADERS, &count);
    GLuint shaders[8] = {};
    GLsizei attached = 0;
    if (count > 0) glGetAttachedShaders(static_cast<GLuint>(program), 8, &attached, shaders);
    for (GLsizei i = 0; i < attached; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        if (type == GL_TESS_EVALUATION_SHADER) return;
    }
    throw std::invalid_argument(std::string(what) +
                                ": Primitive.PATCHES needs a bound program with a TESSELLATION_EVALUATION "
                                "stage (made by link_program); the bound program has none");
}

}  // namespace renderer

#pragma once

#include <string_view>

#include <glad/gl.h>

#include "renderer/gl/gl_context.hpp"

namespace renderer {

// The OpenGL version the renderer needs (vertex arrays, instancing, GLSL 3.30).
constexpr int kRequiredGLMajor = 3;
constexpr int kRequiredGLMinor = 3;

// Reads the version of the context current now straight from the driver,
// before glad's table is touched, and throws std::runtime_error naming the
// version found when it is below 3.3: loading glad from such a context would
// leave entry points the renderer calls without a function.
GLCapabilities CheckContextVersion(GLADloadfunc load, std::string_view backend_name);

// Fills glad's GL function table from `load` for the context current now,
// and completes `capabilities` with what depends on the loaded functions.
// glad's debug wrappers stay on when RENDERER_GL_DEBUG is set (each GL error
// is then logged with the name of the call); otherwise calls go straight to
// the driver.
void LoadGLFunctions(GLADloadfunc load, std::string_view backend_name, GLCapabilities& capabilities);

}  // namespace renderer

#pragma once

#include <string_view>

#include <glad/gl.h>

namespace renderer {

// Fills glad's GL function table from `load` for the context current now.
// glad's debug wrappers stay on when the RENDERER_GL_DEBUG switch is on (each
// GL error is then logged with the name of the call); otherwise calls go
// straight to the driver.
void LoadGLFunctions(GLADloadfunc load, std::string_view backend_name);

}  // namespace renderer

/*
 * Loads the GL function table for the context current on this thread and throws when glad finds no
 * usable OpenGL. It then either attaches a logging hook to glad's debug wrappers or removes them,
 * and logs the loaded version and the renderer string.
 */
#include "gl_loader.hpp"

#include <stdexcept>
#include <string>

#include "utils/environment.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

// Post-call hook that glad runs after each wrapped GL call. It reads glGetError once and prints
// the code as four hex digits next to the GL function's name.
void LogGLError(void*, const char* name, GLADapiproc, int, ...) {
    const GLenum error = glad_glGetError();
    if (error != GL_NO_ERROR) {
        utils::Logger::GetInstance().core_logger()->error("OpenGL error 0x{:04x} in {}", error, name);
    }
}

}  // namespace

void LoadGLFunctions(GLADloadfunc load, std::string_view backend_name) {
    // gladLoadGL returns 0 on failure and otherwise a packed version, which GLAD_VERSION_MAJOR and
    // GLAD_VERSION_MINOR unpack below.
    const int version = gladLoadGL(load);
    if (version == 0) {
        throw std::runtime_error("could not load the OpenGL functions for the " + std::string(backend_name) +
                                 " context: the driver returned no usable OpenGL");
    }
    if (utils::ReadEnvironmentSwitch("RENDERER_GL_DEBUG", false)) {
        gladSetGLPostCallback(LogGLError);
        gladInstallGLDebug();
    } else {
        // glad's wrapper state is global, so a load with the switch off also drops wrappers that
        // an earlier load installed.
        gladUninstallGLDebug();
    }
    utils::Logger::GetInstance().core_logger()->debug("{} context: OpenGL {}.{} ({})", backend_name,
                                                      GLAD_VERSION_MAJOR(version), GLAD_VERSION_MINOR(version),
                                                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

}  // namespace renderer

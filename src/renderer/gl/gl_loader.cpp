#include "gl/detail/gl_loader.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "utils/environment.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

void LogGLError(void*, const char* name, GLADapiproc, int, ...) {
    const GLenum error = glad_glGetError();
    if (error != GL_NO_ERROR) {
        utils::Logger::GetInstance().core_logger()->error("OpenGL error 0x{:04x} in {}", error, name);
    }
}

}  // namespace

GLCapabilities CheckContextVersion(GLADloadfunc load, std::string_view backend_name) {
    auto get_string = reinterpret_cast<PFNGLGETSTRINGPROC>(load("glGetString"));
    auto get_integer = reinterpret_cast<PFNGLGETINTEGERVPROC>(load("glGetIntegerv"));
    const char* version = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_VERSION)) : nullptr;
    if (version == nullptr || get_integer == nullptr) {
        throw std::runtime_error("could not load the OpenGL functions for the " + std::string(backend_name) +
                                 " context: the driver returned no usable OpenGL");
    }
    // GL_VERSION starts with "major.minor" on every version (GL_MAJOR_VERSION needs 3.0).
    GLCapabilities capabilities;
    if (std::sscanf(version, "%d.%d", &capabilities.major, &capabilities.minor) != 2) {
        throw std::runtime_error("the " + std::string(backend_name) +
                                 " context reports an unreadable OpenGL version '" + version + "'");
    }
    const bool new_enough = capabilities.major > kRequiredGLMajor ||
                            (capabilities.major == kRequiredGLMajor && capabilities.minor >= kRequiredGLMinor);
    if (!new_enough) {
        throw std::runtime_error("the " + std::string(backend_name) + " context has OpenGL " +
                                 std::to_string(capabilities.major) + "." + std::to_string(capabilities.minor) + " ('" +
                                 version + "'), and the renderer needs OpenGL 3.3 core or newer: ask for " +
                                 "gl_version_major/minor 3.3 or higher, or update the graphics driver");
    }
    GLint profile = 0;
    get_integer(GL_CONTEXT_PROFILE_MASK, &profile);
    capabilities.core_profile = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    return capabilities;
}

void LoadGLFunctions(GLADloadfunc load, std::string_view backend_name, GLCapabilities& capabilities) {
    const int version = gladLoadGL(load);
    if (version == 0) {
        throw std::runtime_error("could not load the OpenGL functions for the " + std::string(backend_name) +
                                 " context: the driver returned no usable OpenGL");
    }
    if (utils::ReadEnvironmentSwitch("RENDERER_GL_DEBUG", false)) {
        gladSetGLPostCallback(LogGLError);
        gladInstallGLDebug();
    } else {
        gladUninstallGLDebug();
    }
    capabilities.program_uniform = (capabilities.major > 4 || (capabilities.major == 4 && capabilities.minor >= 1)) &&
                                   glad_glProgramUniform1i != nullptr;
    utils::Logger::GetInstance().core_logger()->debug("{} context: OpenGL {}.{} ({})", backend_name, capabilities.major,
                                                      capabilities.minor,
                                                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

}  // namespace renderer

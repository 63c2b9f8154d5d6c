#include "gl/detail/gl_loader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "utils/environment.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

void LogGLError(void*, const char* name, GLADapiproc, int, ...) {
    const GLenum error = glad_glGetError();
    if (error != GL_NO_ERROR) {
        utils::Logger::GetInstance().area_logger("gl")->error("OpenGL error 0x{:04x} in {}", error, name);
    }
}

// What a loaded function table depends on: the proc-address query and the
// driver, device and version of the context it was loaded with.
std::string TableIdentity(GLADloadfunc load) {
    auto get_string = reinterpret_cast<PFNGLGETSTRINGPROC>(load("glGetString"));
    std::string identity = std::to_string(reinterpret_cast<std::uintptr_t>(load));
    for (const GLenum name : {GLenum{GL_VENDOR}, GLenum{GL_RENDERER}, GLenum{GL_VERSION}}) {
        auto const* text = reinterpret_cast<const char*>(get_string(name));
        identity.append("\n").append(text != nullptr ? text : "");
    }
    return identity;
}

// Loads the process-wide table unless it was last loaded for a context of
// the same identity: the same driver gives the same entry points, and the
// thousand or so proc-address look-ups of a load were the largest part of
// what a further Window cost beyond the driver's own work.
bool LoadTable(GLADloadfunc load) {
    static std::mutex mutex;
    static std::string loaded_identity;
    const std::lock_guard<std::mutex> lock(mutex);
    std::string identity = TableIdentity(load);
    if (!loaded_identity.empty() && identity == loaded_identity) return true;
    loaded_identity.clear();
    if (gladLoadGL(load) == 0) return false;
    loaded_identity = std::move(identity);
    return true;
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
    if (!LoadTable(load)) {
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
    utils::Logger::GetInstance().area_logger("gl")->debug("{} context: OpenGL {}.{} ({})", backend_name,
                                                          capabilities.major, capabilities.minor,
                                                          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

}  // namespace renderer

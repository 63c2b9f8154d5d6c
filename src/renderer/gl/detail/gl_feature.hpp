#pragma once

// Features beyond the renderer's OpenGL 3.3 floor are offered as far as the
// context's own version goes (GL_VERSION), whatever the Window asked for:
// Mesa gives its newest core context to a 3.3 request, and that context can
// run compute shaders.

#include <memory>
#include <string>

#include "renderer/gl/gl_context.hpp"

namespace renderer {

inline std::string VersionText(int major, int minor) { return std::to_string(major) + "." + std::to_string(minor); }

// The current context, when it offers OpenGL `major.minor`; otherwise throws
// std::runtime_error naming `what`, the version it needs and the one the
// driver gave.
inline std::shared_ptr<GLContext> RequireGLVersion(int major, int minor, std::string const& what) {
    auto context = GLContext::RequireCurrent();
    GLCapabilities const& caps = context->Capabilities();
    if (caps.Offers(major, minor)) return context;
    throw std::runtime_error(what + " needs OpenGL " + VersionText(major, minor) + ", and the driver gives OpenGL " +
                             VersionText(caps.major, caps.minor) + " to this Window (it asked for " +
                             VersionText(caps.requested_major, caps.requested_minor) +
                             "): use a driver or device with OpenGL " + VersionText(major, minor));
}

}  // namespace renderer

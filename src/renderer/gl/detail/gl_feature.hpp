#pragma once

// Features beyond the renderer's OpenGL 3.3 floor are offered as far as the
// Window asked (gl_version_major/minor): a driver that gives more than asked
// must not make a script work here that fails on a driver that gives exactly
// that.

#include <string>

#include "renderer/gl/gl_context.hpp"

namespace renderer {

inline std::string VersionText(int major, int minor) { return std::to_string(major) + "." + std::to_string(minor); }

// The current context, when it offers OpenGL `major.minor`; otherwise throws
// std::runtime_error naming `what`, the version it needs and how to ask for it.
inline std::shared_ptr<GLContext> RequireGLVersion(int major, int minor, std::string const& what) {
    auto context = GLContext::RequireCurrent();
    GLCapabilities const& caps = context->Capabilities();
    if (caps.Offers(major, minor)) return context;
    const bool driver_short = !GLCapabilities{caps.major, caps.minor}.Offers(major, minor);
    const std::string found =
        driver_short ? "the driver gives OpenGL " + VersionText(caps.major, caps.minor)
                     : "this Window asked for OpenGL " + VersionText(caps.requested_major, caps.requested_minor);
    throw std::runtime_error(what + " needs OpenGL " + VersionText(major, minor) + ", and " + found +
                             (driver_short ? ""
                                           : ": make the Window with a WindowConfig whose gl_version_major/minor are " +
                                                 VersionText(major, minor) + " or above"));
}

}  // namespace renderer

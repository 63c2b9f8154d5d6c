#pragma once

// Both back-ends make their contexts current through EGL (GLFW creates its
// contexts through EGL too); a failure is told the way GLContext asks for it.

#include <cstdio>
#include <string>

#include <glad/egl.h>

namespace renderer {

// False with `error` set when eglMakeCurrent fails; `in_use` says whether the
// context is current on another thread (EGL_BAD_ACCESS).
inline bool MakeEglContextCurrent(EGLDisplay display, EGLSurface surface, EGLContext context, std::string& error,
                                  bool& in_use) {
    if (eglMakeCurrent(display, surface, surface, context)) return true;
    const EGLint code = eglGetError();
    in_use = code == EGL_BAD_ACCESS;
    char text[64];
    std::snprintf(text, sizeof text, "eglMakeCurrent failed (EGL error 0x%04x)", static_cast<unsigned>(code));
    error = text;
    return false;
}

}  // namespace renderer

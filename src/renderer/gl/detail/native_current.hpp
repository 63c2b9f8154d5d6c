#pragma once

#include <memory>

#include <glad/egl.h>

namespace renderer {

class GLContext;

// The thread's current context as the drivers report it, to be put back later.
struct NativeCurrent {
    EGLDisplay egl_display = EGL_NO_DISPLAY;
    EGLSurface egl_draw = EGL_NO_SURFACE;
    EGLSurface egl_read = EGL_NO_SURFACE;
    EGLContext egl_context = EGL_NO_CONTEXT;
    std::weak_ptr<GLContext> ours;  // when egl_context is one of the library's
    void* glx_display = nullptr;
    unsigned long glx_draw = 0;
    unsigned long glx_read = 0;
    void* glx_context = nullptr;

    static std::unique_ptr<NativeCurrent> Capture();

    // Puts the captured context back; `leaving` is the library's context
    // current now (released first when nothing of ours is to be restored).
    void Restore(GLContext* leaving) const;
};

}  // namespace renderer

/*
 * Records which EGL and GLX context the calling thread has current, and makes it current again
 * later. Capture asks EGL only when glad's EGL table is loaded and asks GLX only through GlxApi;
 * context_registry tells whether the EGL context is one of the library's. Restore tries, in order,
 * a library context that is still alive, then a foreign EGL context, then a foreign GLX context. A
 * failed switch is logged as a warning rather than thrown.
 */
#include "gl/detail/native_current.hpp"

#include <string>

#include "gl/detail/context_registry.hpp"
#include "gl/detail/glx_api.hpp"
#include "process/process_state.hpp"
#include "renderer/gl/gl_context.hpp"
#include "utils/logger.hpp"

namespace renderer {

std::unique_ptr<NativeCurrent> NativeCurrent::Capture() {
    auto state = std::make_unique<NativeCurrent>();
    // In a child forked from a process with EGL in use nothing is asked: the
    // parent's EGL locks may be held for ever (see GLContext's CurrentNative).
    if (process::InheritedWindowing()) return state;
    if (glad_eglGetCurrentContext != nullptr) {
        state->egl_context = eglGetCurrentContext();
        if (state->egl_context != EGL_NO_CONTEXT) {
            state->egl_display = eglGetCurrentDisplay();
            state->egl_draw = eglGetCurrentSurface(EGL_DRAW);
            state->egl_read = eglGetCurrentSurface(EGL_READ);
            state->ours = context_registry::Find(state->egl_context);
        }
    }
    if (auto const* glx = GlxApi::Loaded()) {
        state->glx_context = glx->get_context();
        if (state->glx_context != nullptr) {
            state->glx_display = glx->get_display();
            state->glx_draw = glx->get_drawable();
            state->glx_read = glx->get_read_drawable();
        }
    }
    return state;
}

void NativeCurrent::Restore(GLContext* leaving) const {
    if (process::InheritedWindowing()) return;
    // A live library context is made current through its own path and nothing else is touched. One
    // that was abandoned or destroyed falls through to the raw EGL handles captured with it.
    if (auto context = ours.lock(); context && !context->Abandoned()) {
        if (!context->IsCurrent()) {
            std::string error;
            bool in_use = false;
            if (!context->MakeCurrentNative(error, in_use)) {
                utils::Logger::GetInstance().area_logger("gl")->warn(
                    "could not restore the previous OpenGL context: {}", error);
            }
        }
        return;
    }
    if (egl_context != EGL_NO_CONTEXT) {
        if (eglGetCurrentContext() != egl_context && !eglMakeCurrent(egl_display, egl_draw, egl_read, egl_context)) {
            utils::Logger::GetInstance().area_logger("gl")->warn(
                "could not restore another library's EGL context (EGL error 0x{:04x})", eglGetError());
        }
        return;
    }
    // No EGL context was current at capture, so the library's context is released first. That
    // leaves the thread as captured before any GLX context is put back.
    if (leaving != nullptr && leaving->IsCurrent()) leaving->ReleaseCurrentNative();
    if (glx_context != nullptr) {
        if (auto const* glx = GlxApi::Loaded()) {
            if (!glx->make_context_current(glx_display, glx_draw, glx_read, glx_context)) {
                utils::Logger::GetInstance().area_logger("gl")->warn("could not restore another library's GLX context");
            }
        }
    }
}

}  // namespace renderer

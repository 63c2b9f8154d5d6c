/*
 * Makes a GLContext current for a scope and puts back whatever native context was current before.
 * ScopedCurrentContext switches only when the context is not already current, and only then does
 * it capture the previous state for its destructor to restore. PreservedCurrentContext always
 * captures the state up front and restores it only if the EGL current context has since changed.
 * Both destructors log restore failures as warnings instead of letting them escape.
 */
#include <exception>
#include <stdexcept>

#include "gl/detail/native_current.hpp"
#include "process/process_state.hpp"
#include "renderer/gl/gl_context.hpp"
#include "utils/logger.hpp"

namespace renderer {

ScopedCurrentContext::ScopedCurrentContext(GLContext& context) {
    // Before any EGL call: a parent's context is refused in a forked child.
    if (context.Abandoned()) {
        throw std::runtime_error(process::ForkedChildMessage("this Window belongs to the parent process"));
    }
    // An already current context captures nothing, so m_saved stays empty and the destructor
    // returns at once.
    if (context.IsCurrent()) return;
    m_saved = NativeCurrent::Capture();
    context.Switch();
    m_context = &context;
}

ScopedCurrentContext::~ScopedCurrentContext() {
    if (!m_saved) return;
    try {
        // Restore receives the context this scope made current.
        m_saved->Restore(m_context);
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().area_logger("gl")->warn("could not restore the previous OpenGL context: {}",
                                                             error.what());
    }
}

PreservedCurrentContext::PreservedCurrentContext() : m_saved(NativeCurrent::Capture()) {}

PreservedCurrentContext::~PreservedCurrentContext() {
    if (process::InheritedWindowing()) return;  // nothing was captured, and EGL is not to be asked
    try {
        // An EGL entry point that was never loaded counts as unchanged, so nothing is restored.
        const bool unchanged = glad_eglGetCurrentContext == nullptr || eglGetCurrentContext() == m_saved->egl_context;
        if (!unchanged) m_saved->Restore(GLContext::Current().get());
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().area_logger("gl")->warn("could not restore the previous OpenGL context: {}",
                                                             error.what());
    }
}

}  // namespace renderer

#include <exception>

#include "gl/detail/native_current.hpp"
#include "renderer/gl/gl_context.hpp"
#include "utils/logger.hpp"

namespace renderer {

ScopedCurrentContext::ScopedCurrentContext(GLContext& context) {
    if (context.IsCurrent()) return;
    m_saved = NativeCurrent::Capture();
    context.Switch();
    m_context = &context;
}

ScopedCurrentContext::~ScopedCurrentContext() {
    if (!m_saved) return;
    try {
        m_saved->Restore(m_context);
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().area_logger("gl")->warn("could not restore the previous OpenGL context: {}",
                                                             error.what());
    }
}

PreservedCurrentContext::PreservedCurrentContext() : m_saved(NativeCurrent::Capture()) {}

PreservedCurrentContext::~PreservedCurrentContext() {
    try {
        const bool unchanged = glad_eglGetCurrentContext == nullptr || eglGetCurrentContext() == m_saved->egl_context;
        if (!unchanged) m_saved->Restore(GLContext::Current().get());
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().area_logger("gl")->warn("could not restore the previous OpenGL context: {}",
                                                             error.what());
    }
}

}  // namespace renderer

#include "renderer/gl_context.hpp"

#include <stdexcept>

#include "utils/logger.hpp"

namespace renderer {

namespace {
// The weak reference answers "is it still alive"; the address answers "is it
// this one" even while the context is being destroyed.
thread_local std::weak_ptr<GLContext> t_current;
thread_local const GLContext* t_current_address = nullptr;

void Track(const std::shared_ptr<GLContext>& context) {
    t_current = context;
    t_current_address = context.get();
}

void Untrack() {
    t_current.reset();
    t_current_address = nullptr;
}
}  // namespace

GLContext::~GLContext() = default;

void GLContext::MakeCurrent() {
    if (IsCurrent()) return;
    MakeCurrentNative();
    Track(shared_from_this());
}

bool GLContext::IsCurrent() const {
    return t_current_address == this && !t_current.expired();
}

std::shared_ptr<GLContext> GLContext::Current() {
    return t_current.lock();
}

std::shared_ptr<GLContext> GLContext::RequireCurrent() {
    auto current = Current();
    if (!current) {
        throw std::runtime_error("no current OpenGL context: create a Window first");
    }
    return current;
}

void GLContext::ReleaseCurrent() {
    if (auto current = Current()) {
        current->ReleaseCurrentNative();
    }
    Untrack();
}

void GLContext::ForgetIfCurrent() {
    if (t_current_address == this) {
        ReleaseCurrentNative();
        Untrack();
    }
}

ScopedCurrentContext::ScopedCurrentContext(GLContext& context) {
    if (context.IsCurrent()) return;
    m_previous = GLContext::Current();
    context.MakeCurrent();
    m_switched = true;
}

ScopedCurrentContext::~ScopedCurrentContext() {
    if (!m_switched) return;
    try {
        if (auto previous = m_previous.lock()) {
            previous->MakeCurrent();
        } else {
            GLContext::ReleaseCurrent();
        }
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().core_logger()->warn("could not restore the previous OpenGL context: {}",
                                                         error.what());
    }
}

}  // namespace renderer

/*
 * Owns one OpenGL object name together with its deleter and a weak link to the context that made
 * it, and keeps a process-wide atomic count of names still alive. Construction requires a current
 * context and counts any nonzero name. Moves hand over the name, deleter, context and released
 * flag, and leave the source holding name 0. RequireUsable is the check callers run before
 * touching the object; it turns each reason the object cannot be used into a message. reset
 * deletes the name at once when it can, queues it on its context otherwise, and lowers the count
 * on every path except a successful queue.
 */
#include "renderer/gl/gl_name.hpp"

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

#include "gl/detail/context_registry.hpp"
#include "gl/detail/gl_live_names.hpp"
#include "process/process_state.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {
// Shared by every GLName in the process; it is atomic so that names made or dropped on different
// threads still keep an exact count.
std::atomic<long> g_live_names{0};
}  // namespace

namespace live_names {
void Add(long count) noexcept { g_live_names += count; }
void Remove(long count) noexcept { g_live_names -= count; }
}  // namespace live_names

// RequireCurrent runs in the member initializers, so with no current context the constructor
// throws before the body counts anything.
GLName::GLName(unsigned int name, Deleter deleter)
    : m_name(name), m_deleter(deleter), m_context(GLContext::RequireCurrent()) {
    // Name 0 stands for no object, so it is not counted; reset also returns early for 0 without
    // touching the count.
    if (m_name != 0) live_names::Add(1);
}

GLName::~GLName() { reset(); }

// The source keeps name 0 and no deleter, so its destructor's reset returns without any GL work
// and without changing the count.
GLName::GLName(GLName&& other) noexcept
    : m_name(std::exchange(other.m_name, 0u)),
      m_deleter(std::exchange(other.m_deleter, nullptr)),
      m_context(std::move(other.m_context)),
      m_released(std::exchange(other.m_released, false)) {}

GLName& GLName::operator=(GLName&& other) noexcept {
    if (this != &other) {
        // The current name is released first, deleted or queued and uncounted as reset decides,
        // before it is overwritten; the self-move guard stops reset from dropping the very name
        // being moved in.
        reset();
        m_name = std::exchange(other.m_name, 0u);
        m_deleter = std::exchange(other.m_deleter, nullptr);
        m_context = std::move(other.m_context);
        m_released = std::exchange(other.m_released, false);
    }
    return *this;
}

// Checks run in order: released, then owner gone, then why the context is not current here. For
// example, after the owning Window is destroyed, lock() is empty and the second message is thrown.
GLContext& GLName::RequireUsable(std::string_view what) const {
    if (m_released) throw std::runtime_error(std::string(what) + " can no longer be used: it was released");
    auto context = m_context.lock();
    if (!context) {
        throw std::runtime_error(std::string(what) +
                                 " can no longer be used: the Window that owned its OpenGL context was destroyed");
    }
    if (!context->IsCurrent()) {
        // An abandoned context gets the forked-child message, and this is tested before the
        // foreign-context, no-context and other-Window cases.
        if (context->Abandoned()) {
            throw std::runtime_error(process::ForkedChildMessage(std::string(what) + " belongs to the parent process"));
        }
        if (GLContext::ForeignCurrent()) {
            throw std::runtime_error(std::string(what) +
                                     " cannot be used while another library's OpenGL context is current: call its "
                                     "Window's Begin() first");
        }
        if (!GLContext::Current()) {
            throw std::runtime_error(context_registry::NoCurrentContextMessage());
        }
        throw std::runtime_error(std::string(what) +
                                 " belongs to another Window's OpenGL context: call that window's Begin() first");
    }
    return *context;  // the Window that owns it keeps it alive
}

long GLName::LiveCount() noexcept { return g_live_names.load(); }

void GLName::reset() noexcept {
    // The name is swapped to 0 and the context link dropped before anything else, so a second
    // reset, or the destructor after this one, finds nothing left to do.
    const unsigned int name = std::exchange(m_name, 0u);
    auto context = m_context.lock();
    m_context.reset();
    if (name == 0) return;
    // With no owning context, no deleter, or an abandoned context, the object cannot or must not
    // be deleted through GL, so only the count drops.
    if (!context || m_deleter == nullptr || context->Abandoned()) {
        live_names::Remove(1);
        return;
    }
    try {
        // Immediate deletion happens only when the context is current here or this is its own
        // thread. If making it current or deleting throws, the error is logged at debug level and
        // the name falls through to the queue below.
        if (context->IsCurrent() || context->IsOwnThread()) {
            ScopedCurrentContext scope(*context);
            m_deleter(name);
            live_names::Remove(1);
            return;
        }
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().area_logger("gl")->debug("OpenGL object {} queued for deletion: {}", name,
                                                              error.what());
    }
    try {
        // On success the count is left as it is here; the queued deleter and name now hold the
        // object.
        context->DeleteLater(m_deleter, name);
    } catch (const std::exception& error) {  // out of memory: the name is lost with its count
        live_names::Remove(1);
        utils::Logger::GetInstance().area_logger("gl")->warn("could not delete OpenGL object {}: {}", name,
                                                             error.what());
    }
}

}  // namespace renderer

// Exported with C linkage and default visibility, so the live count can be looked up by symbol
// from outside the library.
extern "C" __attribute__((visibility("default"))) long korvane_live_gl_names() { return renderer::GLName::LiveCount(); }

#pragma once

#include <memory>
#include <string_view>

#include "renderer/api.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer {

// Owns one OpenGL object name on the context that was current when it was
// made. Move-only. Dropping it deletes the name on its own context:
// - at once when that context is current on this thread, or can be made
//   current for the moment because this is its own thread;
// - otherwise (another thread uses the context, or it has none) the name is
//   queued on the context and deleted when the context is next made current
//   on its thread (GLContext::MakeCurrent), or released with the context;
// - nothing at all once the context has been destroyed with its Window (GL
//   already released the object), or in a forked child (the context belongs
//   to the parent).
// Queued names still count as live in LiveCount().
class KORVANE_API GLName {
public:
    using Deleter = GLContext::Deleter;

    GLName() noexcept = default;
    // Requires a current context (std::runtime_error otherwise).
    GLName(unsigned int name, Deleter deleter);
    ~GLName();

    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;
    GLName(GLName&& other) noexcept;
    GLName& operator=(GLName&& other) noexcept;

    unsigned int get() const noexcept { return m_name; }
    explicit operator bool() const noexcept { return m_name != 0; }

    // Throws std::runtime_error, naming `what`, unless the object's context
    // still exists and is really current on this thread; returns that context.
    GLContext& RequireUsable(std::string_view what) const;

    // The context the name belongs to (null once it is destroyed).
    std::shared_ptr<GLContext> Context() const { return m_context.lock(); }

    // Deletes the name now (as the destructor would) and leaves this empty.
    void reset() noexcept;
    // Deletes the name now, as reset() does, and marks the object released:
    // RequireUsable then refuses it ("can no longer be used: it was
    // released"). Releasing again does nothing.
    void Release() noexcept {
        reset();
        m_released = true;
    }
    bool Released() const noexcept { return m_released; }

    // How many GL names in the process the library holds, queued ones
    // included: a figure for leak checks (also readable from C as
    // korvane_live_gl_names()).
    static long LiveCount() noexcept;

private:
    unsigned int m_name = 0;
    Deleter m_deleter = nullptr;
    std::weak_ptr<GLContext> m_context;
    bool m_released = false;
};

}  // namespace renderer

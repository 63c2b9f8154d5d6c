#pragma once

#include <memory>
#include <string_view>

#include "renderer/gl_context.hpp"

namespace renderer {

// Owns one OpenGL object name on the context that was current when it was
// made. Move-only. The destructor deletes the name on its own context (made
// current for the moment if another one is), and does nothing once that
// context has been destroyed with its Window: GL already released the object.
class GLName {
public:
    using Deleter = void (*)(unsigned int name);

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
    // still exists and is current on this thread.
    void RequireUsable(std::string_view what) const;

    // Deletes the name now (as the destructor would) and leaves this empty.
    void reset() noexcept;

    // How many GLName objects in the process hold a name: a figure for leak
    // checks (also readable from C as korvane_live_gl_names()).
    static long LiveCount() noexcept;

private:
    unsigned int m_name = 0;
    Deleter m_deleter = nullptr;
    std::weak_ptr<GLContext> m_context;
};

}  // namespace renderer

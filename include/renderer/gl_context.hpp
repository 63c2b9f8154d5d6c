#pragma once

#include <memory>

namespace renderer {

// One live OpenGL context, owned by the back-end of the Window that made it.
// The library tracks which context is current on each thread, so that GL work
// can be refused cleanly when there is none, and GL objects can tell whether
// the context they were made on still exists.
class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    virtual ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread (no-op when it already is).
    void MakeCurrent();
    bool IsCurrent() const;

    // The context a Window made current on this thread, or null.
    static std::shared_ptr<GLContext> Current();
    // As Current(), but throws std::runtime_error when there is none.
    static std::shared_ptr<GLContext> RequireCurrent();
    // Leaves the calling thread without a current context.
    static void ReleaseCurrent();

protected:
    GLContext() = default;

    virtual void MakeCurrentNative() = 0;
    virtual void ReleaseCurrentNative() = 0;

    // Derived destructors call this before destroying their native handles.
    void ForgetIfCurrent();
};

// Makes `context` current for a scope and restores the previously current one.
class ScopedCurrentContext {
public:
    explicit ScopedCurrentContext(GLContext& context);
    ~ScopedCurrentContext();

    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

private:
    std::weak_ptr<GLContext> m_previous;
    bool m_switched = false;
};

}  // namespace renderer

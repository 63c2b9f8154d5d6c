#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "renderer/api.hpp"

namespace renderer {

struct NativeCurrent;

// What one context can do, read once when it is made: the process-wide GL
// function table and its version flags describe whichever context loaded
// them last.
struct KORVANE_API GLCapabilities {
    int major = 0;
    int minor = 0;
    bool core_profile = false;
    // glProgramUniform* (OpenGL 4.1): uniforms written without binding.
    bool program_uniform = false;
    // The version the Window asked for (gl_version_major/minor), kept for
    // messages. Drivers give a newer core context than asked (Mesa gives its
    // newest): what the context may do follows the version it has.
    int requested_major = 0;
    int requested_minor = 0;

    // True when the context's own version reaches `want_major.want_minor`.
    bool Offers(int want_major, int want_minor) const {
        return major > want_major || (major == want_major && minor >= want_minor);
    }
};

// One live OpenGL context, owned by the back-end of the Window that made it.
//
// Which context is current is asked of the driver (eglGetCurrentContext on
// the calling thread), never taken from a record: other GL code in the
// process (another GL library, ctypes) may switch contexts at any time. All
// of the library's contexts are EGL contexts (GLFW windows create theirs
// through EGL too), so one query answers for every back-end.
//
// A context is in use on one thread at a time (its "own" thread: the last
// one that made it current). When that thread ends, the context is released
// so that another thread can take it. GL names dropped on any other thread
// are queued on the context and deleted the next time it is made current on
// its own thread, or dropped with it when it is destroyed.
//
// After fork() the child abandons every context it inherited: never made
// current, never destroyed (the driver's threads and the X connection belong
// to the parent).
class KORVANE_API GLContext : public std::enable_shared_from_this<GLContext> {
public:
    using Deleter = void (*)(unsigned int name);

    virtual ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context really current on the calling thread (no-op when it
    // already is), then deletes the names queued on it. Throws
    // std::runtime_error when it is in use on another thread, or was
    // inherited through fork().
    void MakeCurrent();
    // True when the driver reports this context current on the calling
    // thread. Where Mesa is the driver this reads Mesa's own thread-local
    // record of its current context (libglvnd's EGL entry points make a
    // system call each, to notice forks; libglvnd releases a driver's context
    // when another driver's is made current, so the record stays true);
    // elsewhere it asks eglGetCurrentContext.
    bool IsCurrent() const;

    // The library's context that is really current on this thread, or null
    // (none, or another GL library's).
    static std::shared_ptr<GLContext> Current();
    // As Current(), but throws std::runtime_error when there is none.
    KORVANE_LOCAL static std::shared_ptr<GLContext> RequireCurrent();
    // True when a context that is not the library's (another GL library's)
    // is current on the calling thread.
    KORVANE_LOCAL static bool ForeignCurrent();
    // Leaves the calling thread without one of the library's contexts current.
    static void ReleaseCurrent();

    GLCapabilities const& Capabilities() const { return m_capabilities; }

    // True when the calling thread is this context's own thread.
    KORVANE_LOCAL bool IsOwnThread() const;

    // True in a process forked from the one that made this context.
    bool Abandoned() const;
    // True in a forked child whose parent had EGL or GLFW in use at fork().
    KORVANE_LOCAL static bool InheritedWindowingState();

    // Queues `name` for deletion on this context's own thread (see above).
    KORVANE_LOCAL void DeleteLater(Deleter deleter, unsigned int name);
    // Names queued and not yet deleted (they count as live GL names).
    std::size_t PendingDeletions() const;

    // Keeps `object` alive while it is bound at `point` (a binding point such
    // as a buffer's indexed target or a texture unit's target, numbered by the
    // caller) and slot `index`: a script may bind an object it keeps no
    // reference to. What was held there before is released; a null `object`
    // releases the slot. Everything held goes with the context.
    void HoldWhileBound(unsigned int point, unsigned int index, std::shared_ptr<void const> object);
    // The object held at `point`/`index`, or null.
    void const* HeldAt(unsigned int point, unsigned int index) const;

    // The native EGLContext (opaque here).
    void* NativeHandle() const { return m_native; }

    // The vertex array a draw left bound where none was bound before, or 0
    // (gl/detail/draw_vertex_array_binding.hpp). Used on the own thread only.
    KORVANE_LOCAL unsigned int& ParkedVertexArray() noexcept { return m_parked_vertex_array; }
    // The buffer indirect draws upload commands from memory into, 0 until the
    // first one (indirect_draw.cpp); released with the context, like every
    // object on it. Used on the own thread only.
    KORVANE_LOCAL unsigned int& CommandUploadBuffer() noexcept { return m_command_upload_buffer; }

protected:
    GLContext();

    // Derived constructors call these once the native context exists and,
    // for SetCapabilities, once it is current with GL loaded.
    void Register(void* native_context);
    // With this context current: refuses a context below OpenGL 3.3
    // (std::runtime_error naming the version found), loads the GL functions
    // and reads the capabilities. `load` is the back-end's proc-address query.
    using ProcLoader = void* (*)(const char* name);
    void InitialiseGL(ProcLoader load, char const* backend_name);
    // The version the Window asked for; derived constructors record it.
    void RecordRequestedVersion(int major, int minor) {
        m_requested_major = major;
        m_requested_minor = minor;
    }

    // Returns false with `error` set when the driver refuses; `in_use` tells
    // that the refusal was EGL_BAD_ACCESS (current on another thread).
    virtual bool MakeCurrentNative(std::string& error, bool& in_use) = 0;
    virtual void ReleaseCurrentNative() = 0;

    // Derived destructors call this before destroying their native handles.
    void ForgetIfCurrent();

private:
    friend class ScopedCurrentContext;
    friend class PreservedCurrentContext;
    friend struct ThreadContextRecord;
    friend struct NativeCurrent;

    KORVANE_LOCAL void Switch();
    KORVANE_LOCAL void DrainPending();

    void* m_native = nullptr;
    std::atomic<void*> m_driver_context{nullptr};  // Mesa's record of this context while it is current
    GLCapabilities m_capabilities;
    int m_requested_major = 0;
    int m_requested_minor = 0;
    unsigned m_generation;                   // fork generation that made it
    std::atomic<unsigned long> m_thread{0};  // own thread (pthread id), 0 when none
    mutable std::mutex m_pending_mutex;
    std::vector<std::pair<Deleter, unsigned int>> m_pending;
    std::atomic<bool> m_has_pending{false};
    unsigned int m_parked_vertex_array = 0;
    unsigned int m_command_upload_buffer = 0;
    std::map<std::pair<unsigned int, unsigned int>, std::shared_ptr<void const>> m_held_bindings;
};

// Makes `context` current for a scope and restores whatever was really
// current before: another of the library's contexts, a context of another GL
// library (EGL or GLX), or none.
class KORVANE_API ScopedCurrentContext {
public:
    explicit ScopedCurrentContext(GLContext& context);
    ~ScopedCurrentContext();

    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

private:
    GLContext* m_context = nullptr;
    std::unique_ptr<struct NativeCurrent> m_saved;
};

// Restores, at the end of a scope, whatever context was really current at
// its start (for calls that switch contexts behind the library's back, such
// as GLFW destroying a window).
class KORVANE_API PreservedCurrentContext {
public:
    PreservedCurrentContext();
    ~PreservedCurrentContext();

    PreservedCurrentContext(const PreservedCurrentContext&) = delete;
    PreservedCurrentContext& operator=(const PreservedCurrentContext&) = delete;

private:
    std::unique_ptr<struct NativeCurrent> m_saved;
};

}  // namespace renderer

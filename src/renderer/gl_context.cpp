#include "renderer/gl_context.hpp"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <glad/egl.h>

#include "gl_live_names.hpp"
#include "gl_loader.hpp"
#include "process_state.hpp"
#include "utils/logger.hpp"

namespace renderer {

// ------------------------------------------------------------------ process state and fork

namespace {

std::atomic<unsigned> g_generation{0};
std::atomic<bool> g_windowing_in_use{false};
bool g_inherited_windowing = false;

// Contexts by native handle: the answer to "which of ours is current".
std::mutex g_registry_mutex;
std::unordered_map<void*, std::weak_ptr<GLContext>>& Registry() {
    static auto* registry = new std::unordered_map<void*, std::weak_ptr<GLContext>>();  // outlives exit
    return *registry;
}

// The child skips the exit handlers the parent registered: Mesa's and
// Xlib's would release the parent's driver state and write to its X
// connection (or wait for driver threads that fork did not copy).
void ExitWithoutInheritedHandlers(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

void PrepareFork() { g_registry_mutex.lock(); }
void ParentAfterFork() { g_registry_mutex.unlock(); }
void ChildAfterFork() {
    g_registry_mutex.unlock();
    g_generation.fetch_add(1);
    if (g_windowing_in_use.load()) {
        g_inherited_windowing = true;
        on_exit(&ExitWithoutInheritedHandlers, nullptr);
    }
}

void WatchForks() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(&PrepareFork, &ParentAfterFork, &ChildAfterFork); });
}

// How long Switch waits for a context's thread that is ending to let it go.
constexpr auto kThreadExitWait = std::chrono::milliseconds(250);

unsigned long ThisThread() { return static_cast<unsigned long>(pthread_self()); }

// Asked on every Begin() and every object use: straight to the driver, past
// glad's debug wrapper.
void* CurrentNative() {
    return glad_eglGetCurrentContext != nullptr ? static_cast<void*>(glad_eglGetCurrentContext()) : nullptr;
}

// Mesa's dispatch keeps the current context in a thread-local variable that
// _glapi_get_context() reads; libglvnd's EGL entry points each call getpid()
// to notice forks, a system call per query. Looked up once Mesa is loaded.
using DriverContextQuery = void* (*)();
std::atomic<DriverContextQuery> g_driver_context_query{nullptr};

DriverContextQuery FindDriverContextQuery() {
    DriverContextQuery query = g_driver_context_query.load(std::memory_order_acquire);
    if (query != nullptr) return query;
    void* library = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    query = reinterpret_cast<DriverContextQuery>(dlsym(library, "_glapi_get_context"));
    if (query != nullptr) g_driver_context_query.store(query, std::memory_order_release);
    return query;
}

std::shared_ptr<GLContext> Lookup(void* native) {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto found = Registry().find(native);
    return found == Registry().end() ? nullptr : found->second.lock();
}

// GLX is asked only when another library loaded it: an EGL context cannot be
// made current on a thread where a GLX context is (libglvnd refuses).
struct GlxApi {
    using GetContext = void* (*)();
    using GetDisplay = void* (*)();
    using GetDrawable = unsigned long (*)();
    using MakeContextCurrent = int (*)(void*, unsigned long, unsigned long, void*);

    GetContext get_context = nullptr;
    GetDisplay get_display = nullptr;
    GetDrawable get_drawable = nullptr;
    GetDrawable get_read_drawable = nullptr;
    MakeContextCurrent make_context_current = nullptr;

    static GlxApi const* Loaded() {
        static GlxApi api;
        if (api.get_context != nullptr) return &api;
        for (const char* name : {"libGLX.so.0", "libGL.so.1"}) {
            void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
            if (library == nullptr) continue;
            GlxApi found;
            found.get_context = reinterpret_cast<GetContext>(dlsym(library, "glXGetCurrentContext"));
            found.get_display = reinterpret_cast<GetDisplay>(dlsym(library, "glXGetCurrentDisplay"));
            found.get_drawable = reinterpret_cast<GetDrawable>(dlsym(library, "glXGetCurrentDrawable"));
            found.get_read_drawable = reinterpret_cast<GetDrawable>(dlsym(library, "glXGetCurrentReadDrawable"));
            found.make_context_current = reinterpret_cast<MakeContextCurrent>(dlsym(library, "glXMakeContextCurrent"));
            if (found.get_context && found.get_display && found.get_drawable && found.get_read_drawable &&
                found.make_context_current) {
                api = found;
                return &api;
            }
        }
        return nullptr;
    }
};

}  // namespace

namespace process {

unsigned Generation() { return g_generation.load(std::memory_order_relaxed); }

void NoteWindowingInUse() {
    WatchForks();
    g_windowing_in_use.store(true);
}

bool InheritedWindowing() { return g_inherited_windowing; }

std::string ForkedChildMessage(std::string const& what) {
    return what +
           ": this process was forked from one that had OpenGL windows, and their EGL/GLFW state cannot be "
           "used after fork(). Start worker processes with multiprocessing's 'spawn' or 'forkserver' start "
           "method (multiprocessing.get_context('spawn')), or create windows only in the children";
}

}  // namespace process

// ------------------------------------------------------------------ what is really current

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

    static std::unique_ptr<NativeCurrent> Capture() {
        auto state = std::make_unique<NativeCurrent>();
        if (glad_eglGetCurrentContext != nullptr) {
            state->egl_context = eglGetCurrentContext();
            if (state->egl_context != EGL_NO_CONTEXT) {
                state->egl_display = eglGetCurrentDisplay();
                state->egl_draw = eglGetCurrentSurface(EGL_DRAW);
                state->egl_read = eglGetCurrentSurface(EGL_READ);
                state->ours = Lookup(state->egl_context);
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

    // Puts the captured context back; `leaving` is the library's context
    // current now (released first when nothing of ours is to be restored).
    void Restore(GLContext* leaving) const;
};

// ------------------------------------------------------------------ per-thread record

// The library's context a thread made current. When the thread ends, the
// context is released there, so that another thread can make it current
// (EGL keeps a context bound to a finished thread otherwise).
struct ThreadContextRecord {
    std::weak_ptr<GLContext> held;

    ~ThreadContextRecord() {
        auto context = held.lock();
        if (!context || context->Abandoned()) return;
        const unsigned long self = ThisThread();
        if (context->IsCurrent()) context->ReleaseCurrentNative();
        unsigned long expected = self;
        context->m_thread.compare_exchange_strong(expected, 0);
    }
};

namespace {
thread_local ThreadContextRecord t_record;
}  // namespace

// ------------------------------------------------------------------ GLContext

GLContext::GLContext() : m_generation(process::Generation()) { WatchForks(); }

GLContext::~GLContext() {
    if (Abandoned()) return;  // the child never touches the parent's state, locks included
    if (m_native != nullptr) {
        std::lock_guard<std::mutex> lock(g_registry_mutex);
        auto found = Registry().find(m_native);
        if (found != Registry().end() && found->second.expired()) Registry().erase(found);
    }
    // Queued names go with the context: destroying it releases its objects.
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    live_names::Remove(static_cast<long>(m_pending.size()));
    m_pending.clear();
}

void GLContext::Register(void* native_context) {
    m_native = native_context;
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    Registry()[native_context] = weak_from_this();
}

void GLContext::InitialiseGL(ProcLoader load, char const* backend_name) {
    auto loader = reinterpret_cast<GLADloadfunc>(load);
    m_capabilities = CheckContextVersion(loader, backend_name);
    LoadGLFunctions(loader, backend_name, m_capabilities);
}

bool GLContext::Abandoned() const { return m_generation != process::Generation(); }

bool GLContext::InheritedWindowingState() { return process::InheritedWindowing(); }

bool GLContext::IsCurrent() const {
    if (m_native == nullptr || Abandoned()) return false;
    const DriverContextQuery query = g_driver_context_query.load(std::memory_order_relaxed);
    if (query != nullptr && m_driver_context != nullptr) return query() == m_driver_context;
    return CurrentNative() == m_native;
}

bool GLContext::IsOwnThread() const { return m_thread.load(std::memory_order_relaxed) == ThisThread(); }

void GLContext::MakeCurrent() {
    if (!IsCurrent()) Switch();
    if (m_has_pending.load(std::memory_order_acquire)) DrainPending();
}

void GLContext::Switch() {
    if (Abandoned()) {
        throw std::runtime_error(process::ForkedChildMessage("this Window belongs to the parent process"));
    }
    // A GLX context of another library on this thread blocks EGL (libglvnd).
    if (auto const* glx = GlxApi::Loaded(); glx != nullptr && glx->get_context() != nullptr) {
        glx->make_context_current(glx->get_display(), 0, 0, nullptr);
    }
    if (glad_eglBindAPI != nullptr) eglBindAPI(EGL_OPENGL_API);
    std::string error;
    bool in_use = false;
    bool made = MakeCurrentNative(error, in_use);
    // A thread that has just ended (its join() returned) releases the
    // context a moment later, when its thread-local records are destroyed.
    const auto deadline = std::chrono::steady_clock::now() + kThreadExitWait;
    while (!made && in_use && m_thread.load() != 0 && m_thread.load() != ThisThread() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_thread.load() == 0) made = MakeCurrentNative(error, in_use);
    }
    if (!made) {
        if (in_use) {
            const unsigned long owner = m_thread.load();
            const std::string where =
                owner != 0 && owner != ThisThread() ? " (thread " + std::to_string(owner) + ")" : std::string();
            throw std::runtime_error(
                "this Window's OpenGL context is in use on another thread" + where +
                ": a context is current on one thread at a time. Use the window from that thread, or let that "
                "thread end first (a window whose thread has ended can be used from any thread)");
        }
        throw std::runtime_error("cannot make the OpenGL context current: " + error);
    }
    if (DriverContextQuery query = FindDriverContextQuery()) m_driver_context = query();
    m_thread.store(ThisThread());
    t_record.held = weak_from_this();
}

void GLContext::DeleteLater(Deleter deleter, unsigned int name) {
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    m_pending.emplace_back(deleter, name);
    m_has_pending.store(true, std::memory_order_release);
}

std::size_t GLContext::PendingDeletions() const {
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    return m_pending.size();
}

void GLContext::DrainPending() {
    std::vector<std::pair<Deleter, unsigned int>> pending;
    {
        std::lock_guard<std::mutex> lock(m_pending_mutex);
        pending.swap(m_pending);
        m_has_pending.store(false, std::memory_order_release);
    }
    for (auto const& [deleter, name] : pending) deleter(name);
    live_names::Remove(static_cast<long>(pending.size()));
}

std::shared_ptr<GLContext> GLContext::Current() {
    // Usually the one this thread made current last.
    if (auto held = t_record.held.lock(); held && held->IsCurrent()) return held;
    void* native = CurrentNative();
    if (native == nullptr) return nullptr;
    auto context = Lookup(native);
    if (!context || context->Abandoned()) return nullptr;
    return context;
}

std::shared_ptr<GLContext> GLContext::RequireCurrent() {
    auto current = Current();
    if (!current) {
        throw std::runtime_error("no current OpenGL context: create a Window first");
    }
    return current;
}

bool GLContext::ForeignCurrent() {
    if (Current()) return false;
    if (CurrentNative() != nullptr) return true;
    auto const* glx = GlxApi::Loaded();
    return glx != nullptr && glx->get_context() != nullptr;
}

void GLContext::ReleaseCurrent() {
    if (auto current = Current()) current->ReleaseCurrentNative();
}

void GLContext::ForgetIfCurrent() {
    if (IsCurrent()) ReleaseCurrentNative();
}

// ------------------------------------------------------------------ scoped switches

void NativeCurrent::Restore(GLContext* leaving) const {
    if (auto context = ours.lock(); context && !context->Abandoned()) {
        if (!context->IsCurrent()) {
            std::string error;
            bool in_use = false;
            if (!context->MakeCurrentNative(error, in_use)) {
                utils::Logger::GetInstance().core_logger()->warn("could not restore the previous OpenGL context: {}",
                                                                 error);
            }
        }
        return;
    }
    if (egl_context != EGL_NO_CONTEXT) {
        if (eglGetCurrentContext() != egl_context && !eglMakeCurrent(egl_display, egl_draw, egl_read, egl_context)) {
            utils::Logger::GetInstance().core_logger()->warn(
                "could not restore another library's EGL context (EGL error 0x{:04x})", eglGetError());
        }
        return;
    }
    if (leaving != nullptr && leaving->IsCurrent()) leaving->ReleaseCurrentNative();
    if (glx_context != nullptr) {
        if (auto const* glx = GlxApi::Loaded()) {
            if (!glx->make_context_current(glx_display, glx_draw, glx_read, glx_context)) {
                utils::Logger::GetInstance().core_logger()->warn("could not restore another library's GLX context");
            }
        }
    }
}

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
        utils::Logger::GetInstance().core_logger()->warn("could not restore the previous OpenGL context: {}",
                                                         error.what());
    }
}

PreservedCurrentContext::PreservedCurrentContext() : m_saved(NativeCurrent::Capture()) {}

PreservedCurrentContext::~PreservedCurrentContext() {
    try {
        const bool unchanged = glad_eglGetCurrentContext == nullptr || eglGetCurrentContext() == m_saved->egl_context;
        if (!unchanged) m_saved->Restore(GLContext::Current().get());
    } catch (const std::exception& error) {
        utils::Logger::GetInstance().core_logger()->warn("could not restore the previous OpenGL context: {}",
                                                         error.what());
    }
}

}  // namespace renderer

#include "renderer/gl/gl_context.hpp"

#include <pthread.h>

#include <glad/egl.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "gl/detail/context_registry.hpp"
#include "gl/detail/driver_context_query.hpp"
#include "gl/detail/gl_live_names.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/glx_api.hpp"
#include "gl/detail/native_current.hpp"
#include "process/process_state.hpp"

namespace renderer {

namespace {

// How long Switch waits for a context's thread that is ending to let it go.
constexpr auto kThreadExitWait = std::chrono::milliseconds(250);

unsigned long ThisThread() { return static_cast<unsigned long>(pthread_self()); }

// Asked on every Begin() and every object use: straight to the driver, past
// glad's debug wrapper. Never in a child forked from a process that had EGL
// in use: nothing of the library can be current there, and libEGL's locks
// may have been held by another thread of the parent at fork() (a thread
// ending inside EGL), so any EGL call could wait for ever.
void* CurrentNative() {
    if (process::InheritedWindowing()) return nullptr;
    return glad_eglGetCurrentContext != nullptr ? static_cast<void*>(glad_eglGetCurrentContext()) : nullptr;
}

}  // namespace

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

GLContext::GLContext() : m_generation(process::Generation()) { process::WatchForks(); }

GLContext::~GLContext() {
    if (Abandoned()) return;  // the child never touches the parent's state, locks included
    if (m_native != nullptr) context_registry::RemoveIfExpired(m_native);
    // Queued names go with the context: destroying it releases its objects.
    std::lock_guard<std::mutex> lock(m_pending_mutex);
    live_names::Remove(static_cast<long>(m_pending.size()));
    m_pending.clear();
}

void GLContext::Register(void* native_context) {
    m_native = native_context;
    context_registry::Add(native_context, weak_from_this());
}

void GLContext::InitialiseGL(ProcLoader load, char const* backend_name) {
    auto loader = reinterpret_cast<GLADloadfunc>(load);
    m_capabilities = CheckContextVersion(loader, backend_name);
    m_capabilities.requested_major = m_requested_major;
    m_capabilities.requested_minor = m_requested_minor;
    LoadGLFunctions(loader, backend_name, m_capabilities);
    // Users expect cube maps filtered across faces; GL starts with it off.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

bool GLContext::Abandoned() const { return m_generation != process::Generation(); }

bool GLContext::InheritedWindowingState() { return process::InheritedWindowing(); }

bool GLContext::IsCurrent() const {
    if (m_native == nullptr || Abandoned()) return false;
    const driver_context::Query query = driver_context::Cached();
    void* const driver_context = m_driver_context.load(std::memory_order_acquire);
    if (query != nullptr && driver_context != nullptr) return query() == driver_context;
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
    if (driver_context::Query query = driver_context::Find())
        m_driver_context.store(query(), std::memory_order_release);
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

void GLContext::HoldWhileBound(unsigned int point, unsigned int index, std::shared_ptr<void const> object) {
    const auto key = std::make_pair(point, index);
    if (object) {
        m_held_bindings[key] = std::move(object);
    } else {
        m_held_bindings.erase(key);
    }
}

void const* GLContext::HeldAt(unsigned int point, unsigned int index) const {
    const auto found = m_held_bindings.find(std::make_pair(point, index));
    return found == m_held_bindings.end() ? nullptr : found->second.get();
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
    auto context = context_registry::Find(native);
    if (!context || context->Abandoned()) return nullptr;
    return context;
}

std::shared_ptr<GLContext> GLContext::RequireCurrent() {
    auto current = Current();
    if (!current && process::InheritedWindowing()) {
        throw std::runtime_error(process::ForkedChildMessage("no OpenGL context can be used in this process"));
    }
    if (!current) {
        throw std::runtime_error(context_registry::NoCurrentContextMessage());
    }
    return current;
}

bool GLContext::ForeignCurrent() {
    if (Current()) return false;
    if (process::InheritedWindowing()) return false;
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

}  // namespace renderer

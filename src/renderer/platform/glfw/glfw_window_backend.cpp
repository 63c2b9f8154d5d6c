#include "platform/glfw/glfw_window_backend.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "gl/detail/gl_loader.hpp"  // before GLFW: glad provides the GL declarations

#include <glad/egl.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/display_probe.hpp"
#include "platform/egl_current.hpp"
#include "platform/glfw/x11_error_trap.hpp"
#include "process/process_state.hpp"
#include "utils/logger.hpp"

// From glfw3native.h, declared here: that header would bring the X
// extension headers and a second EGL header along.
extern "C" {
GLFWAPI Display* glfwGetX11Display(void);
GLFWAPI EGLDisplay glfwGetEGLDisplay(void);
GLFWAPI EGLContext glfwGetEGLContext(GLFWwindow* window);
GLFWAPI EGLSurface glfwGetEGLSurface(GLFWwindow* window);
}

namespace renderer {

namespace {

std::string& LastGlfwError() {
    static std::string text;
    return text;
}

void RecordGlfwError(int code, const char* description) {
    LastGlfwError() =
        std::string(description ? description : "unknown error") + " (GLFW error " + std::to_string(code) + ")";
}

std::string TakeGlfwError() {
    std::string text = std::exchange(LastGlfwError(), std::string());
    return text.empty() ? std::string("unknown GLFW error") : text;
}

constexpr const char* kDisplayAdvice =
    ": set DISPLAY (or run under xvfb-run), or use WindowBackend.TYPE_EGL for headless rendering";

// GLFW, initialised once and kept for the life of the process: initialising
// and terminating it again with every window leaks X resources until window
// creation fails. Terminated at exit, never in a forked child.
struct GlfwState {
    std::mutex mutex;
    bool initialised = false;
    bool terminated = false;
    unsigned generation = 0;
    Display* x_display = nullptr;
    std::string silent_display;  // a display that did not answer: refused at once for TYPE_NONE
    std::string silent_message;
    std::mutex orphans_mutex;
    std::vector<GLFWwindow*> orphans;  // dropped while another thread was polling
};

GlfwState& State() {
    static auto* state = new GlfwState();  // outlives the exit handlers
    return *state;
}

// True while GLFW may be called from this process.
bool GlfwUsable() {
    GlfwState& state = State();
    return state.initialised && !state.terminated && state.generation == process::Generation();
}

void TerminateAtExit() {
    GlfwState& state = State();
    if (!GlfwUsable()) return;
    state.terminated = true;
    if (XErrorTrap::ConnectionLost()) return;  // nothing to tell a server that is gone
    XErrorTrap trap(state.x_display);
    glfwTerminate();
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

void InitialiseGlfw(bool automatic) {
    GlfwState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (process::InheritedWindowing()) {
        throw std::runtime_error(process::ForkedChildMessage("cannot create a GLFW window"));
    }
    if (state.terminated) throw std::runtime_error("cannot create a GLFW window: the process is exiting");
    if (state.initialised) return;
    const std::string display = DisplayName();
    if (display.empty()) {
        throw std::runtime_error(
            std::string("cannot create a GLFW window: no display is reachable (DISPLAY is not set)") + kDisplayAdvice);
    }
    if (automatic && display == state.silent_display) throw std::runtime_error(state.silent_message);
    DisplayProbe probe;
    if (probe.result() == DisplayProbe::Result::kTimedOut) {
        std::string message = "cannot create a GLFW window: the X display '" + display + "' did not answer within " +
                              Seconds(probe.timeout_seconds()) + " (" + probe.detail() +
                              "). Check DISPLAY, raise RENDERER_DISPLAY_TIMEOUT, or use WindowBackend.TYPE_EGL";
        if (automatic) {
            state.silent_display = display;
            state.silent_message = message;
        }
        throw std::runtime_error(message);
    }
    if (probe.result() == DisplayProbe::Result::kUnreachable) {
        throw std::runtime_error("cannot create a GLFW window: the X display '" + display + "' is not reachable (" +
                                 probe.detail() + ")" + kDisplayAdvice);
    }
    glfwSetErrorCallback(RecordGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        throw std::runtime_error("cannot create a GLFW window: " + TakeGlfwError() + ". No display is reachable" +
                                 kDisplayAdvice);
    }
    state.initialised = true;
    state.generation = process::Generation();
    state.x_display = glfwGetX11Display();
    process::NoteWindowingInUse();
    if (state.x_display != nullptr) XErrorTrap::WatchConnection(state.x_display);
    std::atexit(&TerminateAtExit);
}

// The glfwPollEvents call in progress on this thread. One poll delivers the
// events of every window, so a handler's failure belongs to the poll (it
// leaves the Begin() that polled, whichever window's handler threw), and a
// window whose last owner a handler dropped is destroyed once the poll is
// over: GLFW must not destroy a window from inside one of its callbacks.
struct EventPoll {
    std::exception_ptr failure;
    std::vector<GLFWwindow*> closed_windows;
};

thread_local EventPoll* t_poll = nullptr;
// Polls running on any thread: a window dropped on another thread meanwhile
// (a handler released the interpreter lock) waits for them to end.
std::atomic<int> g_polls_running{0};

// Marks a poll as running for its scope, unwinding included.
class RunningPoll {
public:
    explicit RunningPoll(EventPoll& poll) {
        t_poll = &poll;
        ++g_polls_running;
    }
    ~RunningPoll() {
        --g_polls_running;
        t_poll = nullptr;
    }
    RunningPoll(const RunningPoll&) = delete;
    RunningPoll& operator=(const RunningPoll&) = delete;
};

void DestroyGlfwWindow(GLFWwindow* window) {
    if (t_poll != nullptr) {
        glfwHideWindow(window);
        t_poll->closed_windows.push_back(window);
        return;
    }
    if (g_polls_running.load() > 0) {
        std::lock_guard<std::mutex> lock(State().orphans_mutex);
        State().orphans.push_back(window);
        return;
    }
    PreservedCurrentContext keep;  // GLFW releases the context it last made current
    XErrorTrap trap(State().x_display);
    glfwDestroyWindow(window);
}

void DestroyOrphans() {
    std::vector<GLFWwindow*> orphans;
    {
        std::lock_guard<std::mutex> lock(State().orphans_mutex);
        orphans.swap(State().orphans);
    }
    for (GLFWwindow* window : orphans) DestroyGlfwWindow(window);
}

class GlfwContext final : public GLContext {
public:
    explicit GlfwContext(WindowConfig const& config) {
        RecordRequestedVersion(config.gl_version_major, config.gl_version_minor);
        glfwDefaultWindowHints();
        // Through EGL, as the headless back-end: one API for every context,
        // so that both kinds can be current in turn on one thread.
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, config.gl_version_major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, config.gl_version_minor);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        PreservedCurrentContext keep;  // GLFW switches contexts while it creates one
        XErrorTrap trap(State().x_display);
        m_window = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
        if (m_window == nullptr) {
            throw std::runtime_error("cannot create a GLFW window with an OpenGL " +
                                     std::to_string(config.gl_version_major) + "." +
                                     std::to_string(config.gl_version_minor) + " core context: " + TakeGlfwError());
        }
        try {
            trap.Check("creating the GLFW window", /*sync=*/true);
        } catch (...) {
            glfwDestroyWindow(m_window);
            throw;
        }
        m_display = glfwGetEGLDisplay();
        m_surface = glfwGetEGLSurface(m_window);
    }

    // After the object is owned by a shared pointer (the registry keeps a weak one).
    void Initialise() {
        // The library asks EGL which context is current, GLFW's included.
        if (gladLoaderLoadEGL(m_display) == 0) {
            throw std::runtime_error(
                "cannot create a GLFW window: the EGL functions of its context could not be loaded");
        }
        Register(glfwGetEGLContext(m_window));
        MakeCurrent();
        InitialiseGL(reinterpret_cast<ProcLoader>(glfwGetProcAddress), "GLFW");
    }

    ~GlfwContext() override {
        if (Abandoned() || !GlfwUsable()) return;  // a forked child's, or after GLFW ended at exit
        ForgetIfCurrent();
        DestroyGlfwWindow(m_window);
    }

    GLFWwindow* handle() const { return m_window; }

protected:
    bool MakeCurrentNative(std::string& error, bool& in_use) override {
        if (!MakeEglContextCurrent(m_display, m_surface, static_cast<EGLContext>(NativeHandle()), error, in_use)) {
            return false;
        }
        // GLFW keeps its own record of the current window and checks it when
        // swapping buffers.
        glfwMakeContextCurrent(m_window);
        return true;
    }

    void ReleaseCurrentNative() override {
        glfwMakeContextCurrent(nullptr);
        if (IsCurrent()) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

private:
    GLFWwindow* m_window = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
};

class GlfwWindowBackend final : public WindowBackend {
public:
    GlfwWindowBackend(WindowConfig const& config, Window& owner)
        : m_context(std::make_shared<GlfwContext>(config)), m_owner(owner) {
        m_context->Initialise();
        glfwSetWindowUserPointer(m_context->handle(), this);
        InstallCallbacks();
    }

    ~GlfwWindowBackend() override {
        if (m_context->Abandoned() || !GlfwUsable()) return;
        glfwSetWindowUserPointer(m_context->handle(), nullptr);
    }

    GLContext& Context() override { return *m_context; }

    void ProcessEvents() override {
        RequireThisProcess("processing window events");
        RethrowPending();
        // A handler that begins a frame runs inside the poll in progress, which
        // already delivers the events; GLFW must not be polled from a callback.
        if (t_poll != nullptr) return;
        XErrorTrap::RequireConnection("processing window events");
        EventPoll poll;
        {
            XErrorTrap trap(State().x_display);
            {
                RunningPoll running(poll);
                glfwPollEvents();  // handlers' exceptions never leave it (Guarded)
            }
            for (GLFWwindow* window : poll.closed_windows) DestroyGlfwWindow(window);
            DestroyOrphans();
            if (!poll.failure) trap.Check("processing window events");
        }
        if (poll.failure) std::rethrow_exception(poll.failure);
    }

    void Present() override {
        RequireThisProcess("presenting the frame");
        XErrorTrap::RequireConnection("presenting the frame");
        XErrorTrap trap(State().x_display);
        glfwSwapBuffers(m_context->handle());
        trap.Check("presenting the frame");
    }

    bool CloseRequested() const override { return glfwWindowShouldClose(m_context->handle()) == GLFW_TRUE; }

    void RequestClose() override { glfwSetWindowShouldClose(m_context->handle(), GLFW_TRUE); }

    void SetCursorEnabled(bool enabled) override {
        RequireThisProcess("changing the cursor mode");
        XErrorTrap::RequireConnection("changing the cursor mode");
        XErrorTrap trap(State().x_display);
        glfwSetInputMode(m_context->handle(), GLFW_CURSOR, enabled ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
        trap.Check("changing the cursor mode");
    }

    void GetFramebufferSize(int& width, int& height) const override {
        RequireThisProcess("reading the window size");
        XErrorTrap::RequireConnection("reading the window size");
        XErrorTrap trap(State().x_display);
        glfwGetFramebufferSize(m_context->handle(), &width, &height);
        trap.Check("reading the window size");
    }

private:
    // A forked child shares the parent's X connection: a request or a read of
    // its own would take replies meant for the parent. Checked before any X call.
    void RequireThisProcess(char const* what) const {
        if (m_context->Abandoned()) {
            throw std::runtime_error(
                process::ForkedChildMessage(std::string(what) + ": this window belongs to the parent process"));
        }
    }

    // Runs an event delivery from inside a GLFW callback: an exception must
    // not unwind through GLFW, so it waits until GLFW returns and is rethrown
    // from ProcessEvents.
    template <typename Deliver>
    static void Guarded(GLFWwindow* window, Deliver&& deliver) {
        auto* self = static_cast<GlfwWindowBackend*>(glfwGetWindowUserPointer(window));
        if (self == nullptr) return;
        // Outside a poll (GLFW may call back from other functions on some
        // platforms) the failure waits for this window's next poll.
        std::exception_ptr& failure = t_poll != nullptr ? t_poll->failure : self->m_pending;
        if (failure) return;  // after a failure, the rest of the batch is dropped
        try {
            // During a poll the handler may drop the last owner of this window
            // (destroying the GLFW window waits for the poll): self is not used afterwards.
            deliver(self->m_owner);
#if defined(__GLIBCXX__)
        } catch (abi::__forced_unwind&) {
            throw;  // the thread is ending (interpreter shutdown): let it
#endif
        } catch (...) {
            failure = std::current_exception();
        }
    }

    void RethrowPending() {
        if (m_pending) std::rethrow_exception(std::exchange(m_pending, nullptr));
    }

    void InstallCallbacks() {
        GLFWwindow* window = m_context->handle();
        glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
            Guarded(w, [&](Window& target) { target.DeliverKey(key, action, mods); });
        });
        glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
            double x = 0.0, y = 0.0;
            glfwGetCursorPos(w, &x, &y);
            Guarded(w, [&](Window& target) { target.DeliverMouseButton(button, action, x, y); });
        });
        glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
            Guarded(w, [&](Window& target) { target.DeliverMouseMove(x, y); });
        });
        glfwSetScrollCallback(window, [](GLFWwindow* w, double x_offset, double y_offset) {
            Guarded(w, [&](Window& target) { target.DeliverScroll(x_offset, y_offset); });
        });
        glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
            Guarded(w, [&](Window& target) { target.DeliverResize(width, height); });
        });
    }

    std::shared_ptr<GlfwContext> m_context;
    Window& m_owner;
    std::exception_ptr m_pending;  // a handler's failure outside any poll
};

}  // namespace

std::unique_ptr<WindowBackend> CreateGlfwWindowBackend(WindowConfig const& config, Window& owner, bool automatic) {
    InitialiseGlfw(automatic);
    return std::make_unique<GlfwWindowBackend>(config, owner);
}

}  // namespace renderer

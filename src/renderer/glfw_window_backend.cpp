#include "glfw_window_backend.hpp"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gl_loader.hpp"  // before GLFW: glad provides the GL declarations

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace renderer {

namespace {

std::string& LastGlfwError() {
    static std::string text;
    return text;
}

void RecordGlfwError(int code, const char* description) {
    LastGlfwError() = std::string(description ? description : "unknown error") + " (GLFW error " +
                      std::to_string(code) + ")";
}

std::string TakeGlfwError() {
    std::string text = std::exchange(LastGlfwError(), std::string());
    return text.empty() ? std::string("unknown GLFW error") : text;
}

bool DisplayVariableSet() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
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

void DestroyGlfwWindow(GLFWwindow* window) {
    if (t_poll != nullptr) {
        glfwHideWindow(window);
        t_poll->closed_windows.push_back(window);
    } else {
        glfwDestroyWindow(window);
    }
}

}  // namespace

// GLFW stays initialised while any GLFW window exists.
class GlfwLibrary {
public:
    static std::shared_ptr<GlfwLibrary> Acquire() {
        static std::mutex mutex;
        static std::weak_ptr<GlfwLibrary> shared;
        std::lock_guard<std::mutex> lock(mutex);
        if (auto existing = shared.lock()) return existing;
        glfwSetErrorCallback(RecordGlfwError);
        if (glfwInit() != GLFW_TRUE) {
            throw std::runtime_error("cannot create a GLFW window: " + TakeGlfwError() +
                                     ". No display is reachable: set DISPLAY (or run under xvfb-run), "
                                     "or use WindowBackend.TYPE_EGL for headless rendering");
        }
        auto library = std::shared_ptr<GlfwLibrary>(new GlfwLibrary());
        shared = library;
        return library;
    }

    ~GlfwLibrary() { glfwTerminate(); }

private:
    GlfwLibrary() = default;
};

class GlfwContext final : public GLContext {
public:
    explicit GlfwContext(WindowConfig const& config) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, config.gl_version_major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, config.gl_version_minor);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        m_window = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
        if (m_window == nullptr) {
            throw std::runtime_error("cannot create a GLFW window with an OpenGL " +
                                     std::to_string(config.gl_version_major) + "." +
                                     std::to_string(config.gl_version_minor) + " core context: " + TakeGlfwError());
        }
    }

    ~GlfwContext() override {
        ForgetIfCurrent();
        DestroyGlfwWindow(m_window);
    }

    GLFWwindow* handle() const { return m_window; }

protected:
    void MakeCurrentNative() override { glfwMakeContextCurrent(m_window); }
    void ReleaseCurrentNative() override { glfwMakeContextCurrent(nullptr); }

private:
    GLFWwindow* m_window = nullptr;
};

bool GlfwWindowBackend::Available() {
    if (!DisplayVariableSet()) return false;
    try {
        GlfwLibrary::Acquire();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

GlfwWindowBackend::GlfwWindowBackend(WindowConfig const& config, Window& owner)
    : m_library(GlfwLibrary::Acquire()), m_context(std::make_shared<GlfwContext>(config)), m_owner(owner) {
    glfwSetWindowUserPointer(m_context->handle(), this);
    InstallCallbacks();
    m_context->MakeCurrent();
    LoadGLFunctions(reinterpret_cast<GLADloadfunc>(glfwGetProcAddress), "GLFW");
}

GlfwWindowBackend::~GlfwWindowBackend() {
    glfwSetWindowUserPointer(m_context->handle(), nullptr);
}

GLContext& GlfwWindowBackend::Context() { return *m_context; }

template <typename Deliver>
void GlfwWindowBackend::Guarded(GLFWwindow* window, Deliver&& deliver) {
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
    } catch (...) {
        failure = std::current_exception();
    }
}

void GlfwWindowBackend::InstallCallbacks() {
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

void GlfwWindowBackend::RethrowPending() {
    if (m_pending) {
        std::rethrow_exception(std::exchange(m_pending, nullptr));
    }
}

void GlfwWindowBackend::ProcessEvents() {
    RethrowPending();
    // A handler that begins a frame runs inside the poll in progress, which
    // already delivers the events; GLFW must not be polled from a callback.
    if (t_poll != nullptr) return;
    EventPoll poll;
    t_poll = &poll;
    glfwPollEvents();  // handlers' exceptions never leave it (Guarded)
    t_poll = nullptr;
    for (GLFWwindow* window : poll.closed_windows) glfwDestroyWindow(window);
    if (poll.failure) std::rethrow_exception(poll.failure);
}

void GlfwWindowBackend::Present() { glfwSwapBuffers(m_context->handle()); }

bool GlfwWindowBackend::CloseRequested() const { return glfwWindowShouldClose(m_context->handle()) == GLFW_TRUE; }

void GlfwWindowBackend::RequestClose() { glfwSetWindowShouldClose(m_context->handle(), GLFW_TRUE); }

void GlfwWindowBackend::SetCursorEnabled(bool enabled) {
    glfwSetInputMode(m_context->handle(), GLFW_CURSOR, enabled ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
}

void GlfwWindowBackend::GetFramebufferSize(int& width, int& height) const {
    glfwGetFramebufferSize(m_context->handle(), &width, &height);
}

}  // namespace renderer

#include "renderer/platform/window.hpp"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/scoped_full_clear.hpp"
#include "platform/egl_window_backend.hpp"
#include "platform/windowing_plugin.hpp"
#include "renderer/gl/gl_context.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

WindowConfig SizedConfig(int width, int height, eWindowBackend backend) {
    WindowConfig config;
    config.width = width;
    config.height = height;
    config.backend = backend;
    return config;
}

// The usual largest GL viewport and renderbuffer. Past it drivers clip or
// fail late, and X11 carries window sizes in 16 bits: a larger GLFW window
// ends in an X protocol error, which Xlib answers by exiting the process.
constexpr int kMaxWindowExtent = 16384;

// Titles travel to the X server as window properties; one past the server's
// largest request ends the process in Xlib's error handler. Far beyond any
// title a window manager shows.
constexpr std::size_t kMaxTitleBytes = 4096;

void CheckConfig(WindowConfig const& config) {
    if (config.width <= 0 || config.height <= 0) {
        throw std::invalid_argument("cannot create a window of " + std::to_string(config.width) + " x " +
                                    std::to_string(config.height) + " pixels: width and height must be positive");
    }
    if (config.width > kMaxWindowExtent || config.height > kMaxWindowExtent) {
        throw std::invalid_argument("cannot create a window of " + std::to_string(config.width) + " x " +
                                    std::to_string(config.height) + " pixels: the limit is " +
                                    std::to_string(kMaxWindowExtent) + " x " + std::to_string(kMaxWindowExtent));
    }
    if (config.title.size() > kMaxTitleBytes) {
        throw std::invalid_argument("cannot create a window titled with " + std::to_string(config.title.size()) +
                                    " bytes: the limit is " + std::to_string(kMaxTitleBytes) + " bytes (UTF-8)");
    }
}

bool DisplayVariableSet() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// One warning per distinct reason: a display that never answers is reported
// once, not with every window.
void WarnFallback(std::string const& reason) {
    static std::mutex mutex;
    static std::string last;
    std::lock_guard<std::mutex> lock(mutex);
    if (reason == last) return;
    last = reason;
    utils::Logger::GetInstance().fallback_logger()->warn("no GLFW window ({}): using the headless EGL back-end",
                                                         reason);
}

// TYPE_NONE: a GLFW window when a display is set and one can be made there,
// else the headless back-end.
std::unique_ptr<WindowBackend> CreateAutomaticBackend(WindowConfig& config, Window& owner) {
    if (DisplayVariableSet()) {
        try {
            auto backend = WindowingPlugin::Glfw().CreateBackend(config, owner, /*automatic=*/true);
            config.backend = eWindowBackend::TYPE_GLFW;
            return backend;
        } catch (const std::runtime_error& error) {
            WarnFallback(error.what());
        }
    }
    config.backend = eWindowBackend::TYPE_EGL;
    return std::make_unique<EglWindowBackend>(config);
}

}  // namespace

Window::Window(WindowConfig config) : m_config(std::move(config)) {
    CheckConfig(m_config);
    switch (m_config.backend) {
        case eWindowBackend::TYPE_NONE:
            m_backend = CreateAutomaticBackend(m_config, *this);
            break;
        case eWindowBackend::TYPE_GLFW:
            m_backend = WindowingPlugin::Glfw().CreateBackend(m_config, *this, /*automatic=*/false);
            break;
        case eWindowBackend::TYPE_EGL:
            m_backend = std::make_unique<EglWindowBackend>(m_config);
            break;
        default:
            throw std::invalid_argument("unknown window backend " + ToString(m_config.backend) +
                                        ": use WindowBackend.TYPE_GLFW, TYPE_EGL or TYPE_NONE");
    }
    m_active = true;
}

Window::Window(int width, int height, eWindowBackend backend) : Window(SizedConfig(width, height, backend)) {}

Window::~Window() = default;

void Window::EnableCursor() { Backend().SetCursorEnabled(true); }

void Window::DisableCursor() { Backend().SetCursorEnabled(false); }

// The context is asked of the driver before and after the events: other GL
// code, or a handler that began another window's frame, may have left
// another context current.
void Window::Begin() {
    GLContext& context = Backend().Context();
    context.MakeCurrent();
    {
        struct Processing {  // counted: a handler may begin this window's frame again
            int& depth;
            explicit Processing(int& d) : depth(d) { ++depth; }
            ~Processing() { --depth; }
        } processing{m_event_depth};
        Backend().ProcessEvents();
    }
    context.MakeCurrent();
    if (Backend().CloseRequested()) {
        m_active = false;
    }
    int width = 0, height = 0;
    Backend().GetFramebufferSize(width, height);
    glViewport(0, 0, width, height);
    const auto& color = m_config.clear_color;
    glClearColor(color.x, color.y, color.z, color.w);
    ScopedFullClear full;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::End() {
    Backend().Context().MakeCurrent();
    Backend().Present();
}

bool Window::IsContextCurrent() const { return Backend().Context().IsCurrent(); }

void Window::MakeCurrent() { Backend().Context().MakeCurrent(); }

GLContext& Window::Context() { return Backend().Context(); }

void Window::RequestClose() {
    Backend().RequestClose();
    m_active = false;
}

void Window::SetClearColor(math::Vector4<float> const& color) { m_config.clear_color = color; }

WindowBackend& Window::Backend() const {
    if (!m_backend) throw std::runtime_error("Window can no longer be used: it was released");
    return *m_backend;
}

void Window::Release() {
    if (!m_backend) return;
    if (m_event_depth > 0) {
        throw std::runtime_error(
            "a Window cannot be released by its own event handler (inside its Begin()): release it after Begin() "
            "returns");
    }
    m_backend.reset();
    m_active = false;
}

}  // namespace renderer

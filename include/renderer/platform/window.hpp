#pragma once

#include <memory>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/platform/window_config.hpp"
#include "renderer/platform/window_events.hpp"

namespace renderer {

class WindowBackend;
class GLContext;

// A window with an OpenGL context: a GLFW window (TYPE_GLFW), a headless EGL
// context (TYPE_EGL), or whichever of the two is available (TYPE_NONE: GLFW
// when a display answers and a window can be made there, else EGL).
// Construction makes the context current; Begin() makes it current again
// (whatever other code left current), processes events, makes it current
// once more (a handler may have begun another window's frame) and clears
// every pixel (scissor, write masks and rasterizer discard lifted for the
// clear and put back).
// A context below OpenGL 3.3 is refused at construction (std::runtime_error),
// and so is a title longer than 4096 bytes (std::invalid_argument).
class KORVANE_API Window {
public:
    explicit Window(WindowConfig config);
    Window(int width, int height, eWindowBackend backend = eWindowBackend::TYPE_GLFW);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void EnableCursor();
    void DisableCursor();
    void Begin();
    void End();
    void RequestClose();
    void SetClearColor(math::Vector4<float> const& color);

    // Handlers run while events are processed (inside Begin()). A new
    // registration replaces the old one; an empty function unregisters.
    void RegisterKeyboardCallback(KeyboardCallback const& callback) { m_events.keyboard = callback; }
    void RegisterMouseButtonCallback(MouseButtonCallback const& callback) { m_events.mouse_button = callback; }
    void RegisterMouseMoveCallback(MouseMoveCallback const& callback) { m_events.mouse_move = callback; }
    void RegisterScrollCallback(ScrollCallback const& callback) { m_events.scroll = callback; }
    void RegisterResizeCallback(ResizeCallback const& callback) { m_events.resize = callback; }

    // The registered handlers (empty when none), for code that must reach
    // what they hold, such as a garbage collector's traversal.
    KeyboardCallback const& GetKeyboardCallback() const { return m_events.keyboard; }
    MouseButtonCallback const& GetMouseButtonCallback() const { return m_events.mouse_button; }
    MouseMoveCallback const& GetMouseMoveCallback() const { return m_events.mouse_move; }
    ScrollCallback const& GetScrollCallback() const { return m_events.scroll; }
    ResizeCallback const& GetResizeCallback() const { return m_events.resize; }

    // Delivers events as if the windowing system had sent them, on any
    // back-end (the way the GLFW back-end, headless programs and tests drive
    // the handlers). Each delivery calls a copy of the handler, so a handler
    // may replace or unregister itself while it runs.
    void DeliverKey(int key, int action, int mods) {
        if (auto handler = m_events.keyboard) handler(key, action, mods);
    }
    void DeliverMouseButton(int button, int action, double x, double y) {
        if (auto handler = m_events.mouse_button) handler(button, action, x, y);
    }
    void DeliverMouseMove(double x, double y) {
        if (auto handler = m_events.mouse_move) handler(x, y);
    }
    void DeliverScroll(double x_offset, double y_offset) {
        if (auto handler = m_events.scroll) handler(x_offset, y_offset);
    }
    void DeliverResize(int width, int height) {
        m_config.width = width;
        m_config.height = height;
        if (auto handler = m_events.resize) handler(width, height);
    }

    eWindowBackend GetBackend() const { return m_config.backend; }
    int GetWidth() const { return m_config.width; }
    int GetHeight() const { return m_config.height; }
    std::string GetTitle() const { return m_config.title; }
    math::Vector4<float> GetClearColor() const { return m_config.clear_color; }
    bool IsActive() const { return m_active; }
    // True when this window's context is the one current on the calling thread.
    bool IsContextCurrent() const;
    // Makes this window's context current on the calling thread, as Begin()
    // does, without processing events or clearing.
    void MakeCurrent();
    // The window's context, for code that switches to it for a scope
    // (ScopedCurrentContext).
    GLContext& Context();

    // Closes the window and destroys its context now: every object made on
    // it can no longer be used, and neither can the window (std::runtime_error
    // "can no longer be used: it was released"). Refused inside the window's
    // own Begin() (from an event handler), whose event processing is still
    // running. Releasing again does nothing.
    void Release();
    bool Released() const { return m_backend == nullptr; }

private:
    KORVANE_LOCAL WindowBackend& Backend() const;

    WindowConfig m_config;
    bool m_active = false;
    // Declared before the back-end, so that the handlers (and what they hold)
    // outlive its context and window.
    WindowEvents m_events;
    std::unique_ptr<WindowBackend> m_backend;
    int m_event_depth = 0;  // Begin() calls processing events
};

}  // namespace renderer

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/platform/window_config.hpp"

namespace renderer {

class WindowBackend;
class GLContext;

using KeyboardCallback = std::function<void(int key, int action, int mods)>;
using MouseButtonCallback = std::function<void(int button, int action, double x, double y)>;
using MouseMoveCallback = std::function<void(double x, double y)>;
using ScrollCallback = std::function<void(double x_offset, double y_offset)>;
using ResizeCallback = std::function<void(int width, int height)>;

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
    void RegisterKeyboardCallback(KeyboardCallback const& callback);
    void RegisterMouseButtonCallback(MouseButtonCallback const& callback);
    void RegisterMouseMoveCallback(MouseMoveCallback const& callback);
    void RegisterScrollCallback(ScrollCallback const& callback);
    void RegisterResizeCallback(ResizeCallback const& callback);

    // The registered handlers (empty when none), for code that must reach
    // what they hold, such as a garbage collector's traversal.
    KeyboardCallback const& GetKeyboardCallback() const;
    MouseButtonCallback const& GetMouseButtonCallback() const;
    MouseMoveCallback const& GetMouseMoveCallback() const;
    ScrollCallback const& GetScrollCallback() const;
    ResizeCallback const& GetResizeCallback() const;

    // Delivers events as if the windowing system had sent them, on any
    // back-end (the way headless programs and tests drive the handlers).
    void DeliverKey(int key, int action, int mods);
    void DeliverMouseButton(int button, int action, double x, double y);
    void DeliverMouseMove(double x, double y);
    void DeliverScroll(double x_offset, double y_offset);
    void DeliverResize(int width, int height);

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

private:
    WindowConfig m_config;
    bool m_active = false;
    std::unique_ptr<WindowBackend> m_backend;
};

}  // namespace renderer

#pragma once

#include <exception>

#include "renderer/api.hpp"
#include "renderer/gl/gl_context.hpp"
#include "renderer/platform/window.hpp"

namespace renderer {

// What a Window needs from GLFW or EGL. Owned by its Window.
class KORVANE_API WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual GLContext& Context() = 0;
    // Processes pending windowing-system events, delivering them to the
    // window's Deliver… methods; rethrows a handler's exception afterwards.
    virtual void ProcessEvents() = 0;
    virtual void Present() = 0;
    virtual bool CloseRequested() const = 0;
    virtual void RequestClose() = 0;
    virtual void SetCursorEnabled(bool enabled) = 0;
    virtual void GetFramebufferSize(int& width, int& height) const = 0;
};

}  // namespace renderer

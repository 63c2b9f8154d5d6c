#pragma once

#include <exception>
#include <memory>

#include "window_backend.hpp"

struct GLFWwindow;

namespace renderer {

class GlfwLibrary;
class GlfwContext;

// A desktop window through GLFW, with a core-profile context.
class GlfwWindowBackend final : public WindowBackend {
public:
    GlfwWindowBackend(WindowConfig const& config, Window& owner);
    ~GlfwWindowBackend() override;

    GLContext& Context() override;
    void ProcessEvents() override;
    void Present() override;
    bool CloseRequested() const override;
    void RequestClose() override;
    void SetCursorEnabled(bool enabled) override;
    void GetFramebufferSize(int& width, int& height) const override;

    // True when GLFW can be initialised here (a display is reachable).
    static bool Available();

private:
    // Runs an event delivery from inside a GLFW callback: an exception must
    // not unwind through GLFW, so it waits until GLFW returns and is rethrown
    // from ProcessEvents.
    template <typename Deliver>
    static void Guarded(GLFWwindow* window, Deliver&& deliver);
    void RethrowPending();
    void InstallCallbacks();

    std::shared_ptr<GlfwLibrary> m_library;
    std::shared_ptr<GlfwContext> m_context;
    Window& m_owner;
    std::exception_ptr m_pending;  // a handler's failure outside any poll
};

}  // namespace renderer

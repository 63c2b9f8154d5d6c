#pragma once

#include <memory>

#include "platform/window_backend.hpp"

namespace renderer {

class EglDisplay;
class EglContext;

// Headless back-end: an EGL context with a pbuffer surface of the window's
// size. Needs no display server (Mesa's surfaceless or device platforms).
class EglWindowBackend final : public WindowBackend {
public:
    explicit EglWindowBackend(WindowConfig const& config);
    ~EglWindowBackend() override;

    GLContext& Context() override;
    void ProcessEvents() override {}
    void Present() override;
    bool CloseRequested() const override { return false; }
    void RequestClose() override {}
    void SetCursorEnabled(bool) override {}
    void GetFramebufferSize(int& width, int& height) const override;

private:
    std::shared_ptr<EglContext> m_context;
    int m_width;
    int m_height;
};

}  // namespace renderer

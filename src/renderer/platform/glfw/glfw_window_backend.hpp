#pragma once

#include <memory>

#include "platform/window_backend.hpp"

namespace renderer {

// A desktop window through GLFW, with a core-profile context created through
// EGL (so that it lives beside headless EGL contexts in one process). Every
// GLFW call of the library is in glfw_window_backend.cpp, behind this one
// function. Throws std::runtime_error when no window can be made; with
// `automatic` (WindowBackend.TYPE_NONE) a display that does not answer in
// time is refused without a second warning on later attempts.
std::unique_ptr<WindowBackend> CreateGlfwWindowBackend(WindowConfig const& config, Window& owner, bool automatic);

}  // namespace renderer

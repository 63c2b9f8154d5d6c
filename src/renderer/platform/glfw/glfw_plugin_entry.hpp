#pragma once

#include <memory>

#include "platform/window_backend.hpp"

// The GLFW back-end is a plugin library of its own (libKorvaneGlfw.so, beside
// libKorvane), loaded the first time a GLFW window is requested: GLFW links
// X11, and importing the modules or rendering headless must not need X11.
// The plugin exports one C function returning this table. Its GL and EGL
// calls go through glad's table, defined in the module that loaded
// libKorvane; WindowingPlugin makes that table visible before loading it.

namespace renderer {

struct GlfwPluginEntry {
    const char* version;  // the plugin and libKorvane must come from one build
    // As CreateGlfwWindowBackend (glfw_window_backend.hpp).
    std::unique_ptr<WindowBackend> (*create)(WindowConfig const& config, Window& owner, bool automatic);
};

}  // namespace renderer

#define RENDERER_GLFW_PLUGIN_ENTRY "renderer_glfw_plugin_entry"

extern "C" renderer::GlfwPluginEntry const* renderer_glfw_plugin_entry();

/*
 * Exports one static entry table holding the build version and the GLFW back-end factory.
 */
#include "platform/glfw/glfw_plugin_entry.hpp"

#include "platform/glfw/glfw_window_backend.hpp"

extern "C" __attribute__((visibility("default"))) renderer::GlfwPluginEntry const* renderer_glfw_plugin_entry() {
    static const renderer::GlfwPluginEntry entry{RENDERER_VERSION, &renderer::CreateGlfwWindowBackend};
    return &entry;
}

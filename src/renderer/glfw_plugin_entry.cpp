/*
 * Exports a C-linkage lookup function that a loader can resolve by name. It returns one entry
 * holding RENDERER_VERSION, the GLFW availability probe and a factory that builds a
 * GlfwWindowBackend for a window.
 */
#include "glfw_plugin_entry.hpp"

#include "glfw_window_backend.hpp"

namespace {

std::unique_ptr<renderer::WindowBackend> CreateGlfwBackend(renderer::WindowConfig const& config,
                                                           renderer::Window& owner) {
    return std::make_unique<renderer::GlfwWindowBackend>(config, owner);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) renderer::GlfwPluginEntry const* renderer_glfw_plugin_entry() {
    // The static is built on the first call, so every call returns the same address.
    static const renderer::GlfwPluginEntry entry{RENDERER_VERSION, &renderer::GlfwWindowBackend::Available,
                                                 &CreateGlfwBackend};
    return &entry;
}

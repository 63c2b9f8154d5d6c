#pragma once

#include <memory>
#include <string>

#include "platform/glfw/glfw_plugin_entry.hpp"

namespace renderer {

// The GLFW plugin (see glfw_plugin_entry.hpp), loaded once per process on
// first use from the folder that holds libKorvane. It stays loaded: GLFW
// windows and callbacks may outlive any owner we could give the handle.
class WindowingPlugin {
public:
    static WindowingPlugin const& Glfw();

    // As CreateGlfwWindowBackend; throws std::runtime_error naming what could
    // not be loaded when the plugin is missing or unloadable.
    std::unique_ptr<WindowBackend> CreateBackend(WindowConfig const& config, Window& owner, bool automatic) const;

private:
    WindowingPlugin();

    GlfwPluginEntry const* m_entry = nullptr;
    std::string m_load_error;  // why m_entry is null
};

}  // namespace renderer

#pragma once

#include <memory>
#include <string>

#include "glfw_plugin_entry.hpp"

namespace renderer {

// The GLFW plugin (see glfw_plugin_entry.hpp), loaded once per process on
// first use from the folder that holds libKorvane. It stays loaded: GLFW
// windows and callbacks may outlive any owner we could give the handle.
class WindowingPlugin {
public:
    static WindowingPlugin const& Glfw();

    // False when the plugin cannot be loaded or GLFW cannot reach a display.
    bool Available() const;
    // Throws std::runtime_error naming what could not be loaded.
    std::unique_ptr<WindowBackend> CreateBackend(WindowConfig const& config, Window& owner) const;

private:
    WindowingPlugin();

    GlfwPluginEntry const* m_entry = nullptr;
    std::string m_load_error;  // why m_entry is null
};

}  // namespace renderer

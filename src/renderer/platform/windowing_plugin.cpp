#include "platform/windowing_plugin.hpp"

#include <dlfcn.h>

#include <glad/egl.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace renderer {

namespace {

// The folder this library was loaded from, with a trailing slash.
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// glad's function tables are defined in the module that loaded libKorvane,
// which Python opened RTLD_LOCAL: a library loaded later would not see them.
// Promoting that object to the global scope lets the plugin bind to the same
// table instead of a second, never-loaded one.
void ShareGladTables() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&glad_eglMakeCurrent), &info) == 0 || info.dli_fname == nullptr) return;
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

std::string DlErrorText() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown dynamic loader error";
}

}  // namespace

WindowingPlugin const& WindowingPlugin::Glfw() {
    static const WindowingPlugin plugin;
    return plugin;
}

WindowingPlugin::WindowingPlugin() {
    ShareGladTables();
    const std::string path = OwnFolder() + RENDERER_GLFW_PLUGIN;
    // RTLD_NODELETE: see the class comment.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        m_load_error = DlErrorText();
        return;
    }
    using EntryFunction = GlfwPluginEntry const* (*)();
    dlerror();  // a stale error would be reported for a missing entry point
    auto entry_function = reinterpret_cast<EntryFunction>(dlsym(handle, RENDERER_GLFW_PLUGIN_ENTRY));
    if (entry_function == nullptr) {
        m_load_error = path + " has no entry point: " + DlErrorText();
        return;
    }
    GlfwPluginEntry const* entry = entry_function();
    if (std::strcmp(entry->version, RENDERER_VERSION) != 0) {
        m_load_error = path + " belongs to version " + entry->version + ", this library to version " +
                       RENDERER_VERSION + ": reinstall the package";
        return;
    }
    m_entry = entry;
}

std::unique_ptr<WindowBackend> WindowingPlugin::CreateBackend(WindowConfig const& config, Window& owner,
                                                              bool automatic) const {
    if (m_entry == nullptr) {
        throw std::runtime_error("cannot create a GLFW window: the GLFW back-end could not be loaded (" + m_load_error +
                                 "). GLFW windows need the system's X11 libraries (Debian: libx11-6); "
                                 "for headless rendering use WindowBackend.TYPE_EGL");
    }
    return m_entry->create(config, owner, automatic);
}

}  // namespace renderer

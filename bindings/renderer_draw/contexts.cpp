// Making a window's context current without a frame, for good or for a
// `with` block that puts back whatever was current before; and a window at
// the OpenGL version a task needs.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "draw_areas.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_context.hpp"
#include "renderer/platform/window.hpp"
#include "renderer/platform/window_config.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// `with renderer_draw.current(window):` makes the window's context current
// and, on leaving, restores what was current on entry: another window's
// context, another GL library's, or none. The window is kept alive meanwhile.
class CurrentContext {
public:
    explicit CurrentContext(py::object window) : m_window(std::move(window)) {}

    py::object Enter() {
        if (m_scope) throw std::runtime_error("renderer_draw.current(window) is already entered: use a new one");
        auto& window = m_window.cast<renderer::Window&>();
        m_scope = std::make_unique<renderer::ScopedCurrentContext>(window.Context());
        window.MakeCurrent();  // deletes GL names dropped on other threads meanwhile
        return m_window;
    }

    void Exit(py::object const&, py::object const&, py::object const&) { m_scope.reset(); }

private:
    py::object m_window;
    std::unique_ptr<renderer::ScopedCurrentContext> m_scope;
};

renderer::eWindowBackend BackendNamed(std::string const& name) {
    if (name == "auto") return renderer::eWindowBackend::TYPE_NONE;
    if (name == "egl") return renderer::eWindowBackend::TYPE_EGL;
    if (name == "glfw") return renderer::eWindowBackend::TYPE_GLFW;
    throw py::value_error("window: backend '" + name + "' is not one of 'auto', 'egl', 'glfw'");
}

// A Window made through a WindowConfig, as rb.Window(config) makes it, whose
// context reaches `gl_version`: the driver may give more than asked, never less.
std::shared_ptr<renderer::Window> MakeWindow(int width, int height, std::string const& backend,
                                             std::tuple<int, int> const& gl_version, py::object const& title,
                                             py::object const& clear_color) {
    const auto [major, minor] = gl_version;
    if (major < 3 || (major == 3 && minor < 3) || minor < 0) {
        throw py::value_error("window: gl_version must be (3, 3) or newer (the renderer's floor), got (" +
                              std::to_string(major) + ", " + std::to_string(minor) + ")");
    }
    const py::module_ rb = py::module_::import("renderer_bindings");
    py::object config = rb.attr("WindowConfig")();
    config.attr("backend") = py::cast(BackendNamed(backend));
    config.attr("width") = width;
    config.attr("height") = height;
    config.attr("gl_version_major") = major;
    config.attr("gl_version_minor") = minor;
    if (!title.is_none()) config.attr("title") = title;
    if (!clear_color.is_none()) config.attr("clear_color") = clear_color;
    auto window = rb.attr("Window")(config).cast<std::shared_ptr<renderer::Window>>();
    auto const& caps = window->Context().Capabilities();
    if (!caps.Offers(major, minor)) {
        throw std::runtime_error("window: OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
                                 " was asked for and the driver gave " + std::to_string(caps.major) + "." +
                                 std::to_string(caps.minor));
    }
    return window;
}

}  // namespace

void BindContexts(py::module_& m) {
    m.def("window", &MakeWindow, py::arg("width"), py::arg("height"), py::arg("backend") = "auto",
          py::arg("gl_version") = std::make_tuple(3, 3), py::kw_only(), py::arg("title") = py::none(),
          py::arg("clear_color") = py::none());
    m.def(
        "make_current", [](renderer::Window& window) { window.MakeCurrent(); }, py::arg("window"));
    py::class_<CurrentContext>(m, "CurrentContext")
        .def("__enter__", &CurrentContext::Enter)
        .def("__exit__", &CurrentContext::Exit);
    m.def(
        "current",
        [](py::object window) {
            if (!py::isinstance<renderer::Window>(window)) {  // fails here, not at entry
                throw py::type_error("renderer_draw.current() takes a renderer_bindings.Window, got " +
                                     std::string(py::str(py::type::of(window).attr("__name__"))));
            }
            return CurrentContext(std::move(window));
        },
        py::arg("window"));
}

}  // namespace draw

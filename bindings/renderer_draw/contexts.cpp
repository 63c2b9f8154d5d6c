// Making a window's context current without a frame, for good or for a
// `with` block that puts back whatever was current before.

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>

#include "draw_areas.hpp"
#include "renderer/gl/gl_context.hpp"
#include "renderer/platform/window.hpp"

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

}  // namespace

void BindContexts(py::module_& m) {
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

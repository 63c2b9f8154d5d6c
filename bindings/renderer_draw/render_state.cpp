// Render state of the current context.

#include "renderer/gl/render_state.hpp"

#include <pybind11/pybind11.h>

#include "draw_areas.hpp"

namespace py = pybind11;

namespace draw {

void BindRenderState(py::module_& m) {
    m.def("set_depth_test", &renderer::SetDepthTest, py::arg("enabled"));
    m.def("set_blend", &renderer::SetBlend, py::arg("enabled"));
    m.def("set_cull_face", &renderer::SetCullFace, py::arg("enabled"));
    m.def("set_viewport", &renderer::SetViewport, py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"));
    m.def("set_scissor", &renderer::SetScissor, py::arg("enabled"), py::arg("x") = 0, py::arg("y") = 0,
          py::arg("width") = 0, py::arg("height") = 0);
}

}  // namespace draw

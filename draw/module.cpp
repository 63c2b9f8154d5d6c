// Entry point of renderer_draw's extension (imported as renderer_draw._draw by
// the package, after renderer_bindings).

#include <pybind11/pybind11.h>

#include "bind.hpp"  // bindings::GuardClasses
#include "draw_areas.hpp"

namespace py = pybind11;

PYBIND11_MODULE(_draw, m) {
    // The types renderer_bindings registers must exist before signatures name them. Its import also
    // guards the bound classes' common base: guarding it again here would give that base a tp_new
    // that the classes made before no longer inherit, and CPython then refuses their __new__.
    py::module_::import("renderer_bindings");

    // Classes and functions report the package as their module, which is where users find them.
    const py::object extension_name = m.attr("__name__");
    m.attr("__name__") = "renderer_draw";
    draw::BindDrawCalls(m);
    draw::BindRenderState(m);
    draw::BindTextureUnits(m);
    draw::BindRenderTarget(m);
    draw::BindCameraMatrices(m);
    draw::BindImages(m);
    draw::BindPrograms(m);
    bindings::GuardClasses(m);
    m.attr("__name__") = extension_name;
}

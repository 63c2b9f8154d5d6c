// Entry point of renderer_draw's extension (imported as renderer_draw._draw by
// the package, after renderer_bindings).

#include <pybind11/pybind11.h>

#include "draw_areas.hpp"
#include "support/class_guards.hpp"
#include "support/docstrings.hpp"
#include "support/instance_base_guard.hpp"

namespace py = pybind11;

PYBIND11_MODULE(_draw, m) {
    pybind_support::GuardInstanceBase();
    // The types renderer_bindings registers must exist before signatures name them.
    py::module_::import("renderer_bindings");

    // Classes and functions report the package as their module, which is where users find them.
    const py::object extension_name = m.attr("__name__");
    m.attr("__name__") = "renderer_draw";
    draw::BindErrors(m);
    draw::BindDrawCalls(m);
    draw::BindRenderState(m);
    draw::BindIndexBuffers(m);
    draw::BindTextures(m);
    draw::BindTextureUnits(m);
    draw::BindRenderTarget(m);
    draw::BindCameraMatrices(m);
    draw::BindImages(m);
    draw::BindPrograms(m);
    draw::BindGpuBuffers(m);
    draw::BindVertexSources(m);
    draw::BindGpuPrograms(m);
    draw::BindQueries(m);
    draw::BindIndirectDraws(m);
    draw::BindDisplay(m);
    draw::BindEglDevices(m);
    draw::BindContexts(m);
    draw::BindUniforms(m);
    draw::BindReleases(m);
    draw::BindLogForwarding(m);
    pybind_support::GuardClasses(m);
    pybind_support::ApplyDocstrings(m, "renderer_draw");
    m.attr("__name__") = extension_name;
}

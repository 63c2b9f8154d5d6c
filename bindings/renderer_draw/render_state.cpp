// Render state of the current context.

#include "renderer/gl/render_state.hpp"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>

#include "colour_values.hpp"
#include "draw_areas.hpp"
#include "support/numpy_convert.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// Alpha factors that are left as None follow the colour factors. For example, set_blend(True,
// src="one", dst="zero") uses one and zero for alpha as well.
void SetBlend(bool enabled, std::string const& src, std::string const& dst, std::optional<std::string> const& src_alpha,
              std::optional<std::string> const& dst_alpha, std::string const& equation) {
    renderer::SetBlend(enabled, src, dst, src_alpha.value_or(src), dst_alpha.value_or(dst), equation);
}

// Each argument that is None stays an empty optional. Only a given colour goes through ColourOf,
// so clear() with no arguments passes three empty optionals to renderer::Clear.
void Clear(std::optional<bindings::FloatArray> const& color, std::optional<float> depth, std::optional<int> stencil) {
    std::optional<math::Vector4<float>> rgba;
    if (color) rgba = ColourOf(*color);
    renderer::Clear(rgba, depth, stencil);
}

}  // namespace

void BindRenderState(py::module_& m) {
    // Most of these bind renderer functions directly. kw_only forces options such as func and
    // write to be named, leaving only the leading flag positional.
    m.def("set_depth_test", &renderer::SetDepthTest, py::arg("enabled"), py::kw_only(), py::arg("func") = "less",
          py::arg("write") = true);
    m.def("set_blend", &SetBlend, py::arg("enabled"), py::kw_only(), py::arg("src") = "src_alpha",
          py::arg("dst") = "one_minus_src_alpha", py::arg("src_alpha") = py::none(), py::arg("dst_alpha") = py::none(),
          py::arg("equation") = "add");
    m.def("set_color_mask", &renderer::SetColorMask, py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"));
    m.def("set_cull_face", &renderer::SetCullFace, py::arg("enabled"), py::kw_only(), py::arg("face") = "back",
          py::arg("front") = "ccw");
    m.def("set_polygon_mode", &renderer::SetPolygonMode, py::arg("mode"));
    m.def("set_line_width", &renderer::SetLineWidth, py::arg("width"));
    m.def("set_point_size", &renderer::SetPointSize, py::arg("size") = 1.0f, py::kw_only(), py::arg("program") = false);
    m.def("set_patch_vertices", &renderer::SetPatchVertices, py::arg("count"));
    // Both masks default to 0xFF, eight set bits. The argument is called pass_ because pass is a
    // Python keyword.
    m.def("set_stencil", &renderer::SetStencil, py::arg("enabled"), py::kw_only(), py::arg("func") = "always",
          py::arg("ref") = 0, py::arg("mask") = 0xFFu, py::arg("fail") = "keep", py::arg("depth_fail") = "keep",
          py::arg("pass_") = "keep", py::arg("write_mask") = 0xFFu);
    // All three clear arguments are keyword-only, so a bare positional call is rejected.
    m.def("clear", &Clear, py::kw_only(), py::arg("color") = py::none(), py::arg("depth") = py::none(),
          py::arg("stencil") = py::none());
    m.def("set_viewport", &renderer::SetViewport, py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"));
    // The rectangle defaults to zeros, so set_scissor(False) needs no rectangle.
    m.def("set_scissor", &renderer::SetScissor, py::arg("enabled"), py::arg("x") = 0, py::arg("y") = 0,
          py::arg("width") = 0, py::arg("height") = 0);
    m.def("set_seamless_cube_maps", &renderer::SetSeamlessCubeMaps, py::arg("enabled"));
    m.def("seamless_cube_maps", &renderer::SeamlessCubeMaps);
    m.def("finish", &renderer::Finish);
}

}  // namespace draw

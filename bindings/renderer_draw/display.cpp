// _encode_png, the PNG step of the notebook pictures (renderer_draw._display).

#include "display.hpp"

#include <cstdint>
#include <string>

#include "draw_areas.hpp"
#include "renderer/image/image_encoder.hpp"

namespace py = pybind11;

namespace draw {

// The encoding is delegated to png_of in renderer_draw._display; after the first call the import
// is found in sys.modules, so the module is not loaded again.
py::object DisplayPng(py::array const& pixels, bool alpha) {
    return py::module_::import("renderer_draw._display").attr("png_of")(pixels, alpha);
}

namespace {

// The c_style array_t parameter makes pybind11 pass a C-contiguous uint8 array, converting or
// copying other inputs when conversion is allowed.
py::bytes EncodePng(py::array_t<std::uint8_t, py::array::c_style> const& image) {
    if (image.ndim() != 3 || image.shape(2) < 1 || image.shape(2) > 4) {
        throw py::value_error("_encode_png takes a uint8 array of shape (height, width, 1 .. 4)");
    }
    // ImageView takes width, height and channels in that order: a (480, 640, 3) array gives width
    // 640, height 480 and 3 channels.
    const renderer::ImageView view{static_cast<int>(image.shape(1)), static_cast<int>(image.shape(0)),
                                   static_cast<int>(image.shape(2)), image.data()};
    const auto encoded = renderer::EncodePng(view);
    return py::bytes(reinterpret_cast<char const*>(encoded.data()), encoded.size());
}

// The picture itself is NumPy work, written in Python (renderer_draw._display).
py::object ToImage(py::object const& array, py::object const& vmin, py::object const& vmax, std::string const& cmap) {
    return py::module_::import("renderer_draw._display")
        .attr("to_image")(array, py::arg("vmin") = vmin, py::arg("vmax") = vmax, py::arg("cmap") = cmap);
}

}  // namespace

void BindDisplay(py::module_& m) {
    m.def("_encode_png", &EncodePng, py::arg("image"));
    // kw_only makes vmin, vmax and cmap keyword-only; the None defaults are forwarded unchanged to
    // to_image.
    m.def("to_image", &ToImage, py::arg("array"), py::kw_only(), py::arg("vmin") = py::none(),
          py::arg("vmax") = py::none(), py::arg("cmap") = "viridis");
}

}  // namespace draw

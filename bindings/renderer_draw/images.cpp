// save_image: PNG and JPEG files through libpng and libjpeg-turbo.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>

#include "draw_areas.hpp"
#include "out_array.hpp"
#include "renderer/image/image_encoder.hpp"
#include "support/numpy_access.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// (height, width) grey or (height, width, channels), uint8 only: a cast would change the values.
renderer::ImageView ImageOf(py::array_t<std::uint8_t, py::array::c_style> const& pixels) {
    const py::ssize_t channels = pixels.ndim() == 2 ? 1 : pixels.shape(2);
    if (pixels.shape(0) > INT_MAX || pixels.shape(1) > INT_MAX || channels > INT_MAX) {
        throw py::value_error("save_image: the array is larger than any image");
    }
    return {static_cast<int>(pixels.shape(1)), static_cast<int>(pixels.shape(0)), static_cast<int>(channels),
            pixels.data()};
}

void SaveImage(py::object const& path, OutArray const& argument, int quality, bool fast) {
    // The file system's own bytes: a name that is not UTF-8 is written as given.
    const std::string file = py::bytes(py::module_::import("os").attr("fsencode")(path));
    if (file.find('\0') != std::string::npos) {
        throw py::value_error("save_image: the path contains a NUL character");  // it would name another file
    }
    py::handle object = argument.object;
    const bool is_uint8 = bindings::IsByteArray(object);
    const int ndim = is_uint8 ? static_cast<int>(py::reinterpret_borrow<py::array>(object).ndim()) : 0;
    if (!is_uint8 || (ndim != 2 && ndim != 3)) {
        throw py::value_error(
            "save_image takes a uint8 array of shape (height, width) or (height, width, channels), got " +
            DescribeArray(object) + "; convert float images first, e.g. (np.clip(a, 0, 1) * 255).astype(np.uint8)");
    }
    const auto pixels = bindings::EnsureArrayOf<std::uint8_t>(object);
    const renderer::ImageView image = ImageOf(pixels);
    try {
        py::gil_scoped_release unlocked;
        renderer::SaveImage(file, image, quality, fast);
    } catch (std::system_error const& error) {
        errno = error.code().value();
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, file.c_str());
        throw py::error_already_set();
    }
}

}  // namespace

void BindImages(py::module_& m) {
    m.def("save_image", &SaveImage, py::arg("path"), py::arg("array"), py::arg("quality") = 90, py::kw_only(),
          py::arg("fast") = false);
}

}  // namespace draw

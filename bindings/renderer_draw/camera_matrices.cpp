// The camera's own matrices as NumPy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "draw_areas.hpp"
#include "math/matrix.hpp"
#include "renderer/scene/camera.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// Row-major (4, 4): the form Program.SetMat4 takes and NumPy code writes.
py::array_t<float> RowMajor(math::Matrix4<float> const& matrix) {
    py::array_t<float> rows({4, 4});
    auto out = rows.mutable_unchecked<2>();
    for (py::ssize_t r = 0; r < 4; ++r) {
        for (py::ssize_t c = 0; c < 4; ++c)
            out(r, c) = matrix(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
    }
    return rows;
}

}  // namespace

void BindCameraMatrices(py::module_& m) {
    using renderer::Camera;
    m.def(
        "view_matrix", [](Camera const& camera) { return RowMajor(camera.GetViewMatrix()); }, py::arg("camera"));
    m.def(
        "projection_matrix", [](Camera const& camera) { return RowMajor(camera.GetProjectionMatrix()); },
        py::arg("camera"));
}

}  // namespace draw

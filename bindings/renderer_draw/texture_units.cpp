// Texture units, GL names and sub-image updates.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "draw_areas.hpp"
#include "held_bindings.hpp"
#include "out_array.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/gl/typed_texture.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_access.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::Texture;

// Narrows a Python unit number to the unsigned index GL uses, rejecting anything below 0 or above
// UINT_MAX. For example, -1 raises value_error and 3 returns 3u. The check runs before any
// binding, so a bad unit leaves the current bindings untouched.
unsigned int Unit(long long unit) {
    if (unit < 0 || unit > UINT_MAX) {
        throw py::value_error("texture unit " + std::to_string(unit) + " does not exist: units count from 0");
    }
    return static_cast<unsigned int>(unit);
}

// Binds first and only then records the texture under the 2D target and this unit through
// HoldWhileBound, handing it the shared pointer rather than a plain reference.
void BindTexture(std::shared_ptr<Texture> const& texture, long long unit) {
    const unsigned int index = Unit(unit);
    texture->BindToUnit(index);
    HoldWhileBound(kTexture2DTarget, index, texture);
}

// Same steps as BindTexture, but the target is asked of the texture itself. Arrays, cubes and 3D
// textures are therefore recorded under their own target, not the 2D one.
void BindTypedTexture(std::shared_ptr<renderer::TypedTexture> const& texture, long long unit) {
    const unsigned int index = Unit(unit);
    texture->BindToUnit(index);
    HoldWhileBound(texture->GetTarget(), index, texture);
}

// bind_texture(texture, unit) by position, without pybind11's dispatch.
PyObject* FastBindTexture(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // The fast path is taken only for exactly two positional arguments whose second is an exact
    // int, so bool and int subclasses are excluded, and whose first holds a Texture. Keywords,
    // TypedTexture instances and anything else go to the pybind11 dispatch at the end.
    if (nargs == 2 && kwnames == nullptr && PyLong_CheckExact(args[1])) {
        if (auto const* texture = bindings::fast::ExactSharedHolder<Texture>(args[0])) {
            int overflow = 0;
            // overflow is nonzero when the int does not fit in a long long, e.g. 2**70. That case
            // falls through to the ordinary dispatch and is not handled here.
            const long long unit = PyLong_AsLongLongAndOverflow(args[1], &overflow);
            if (overflow == 0) {
                return bindings::fast::ResultOrError([&] {
                    BindTexture(*texture, unit);
                    return py::none();
                });
            }
        }
    }
    // The original arguments are forwarded unchanged, so the fallback sees exactly what the caller
    // passed.
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

// Narrows one NumPy axis length to int for the region call. A length above INT_MAX raises
// value_error and is never truncated.
int Extent(py::array const& pixels, py::ssize_t axis) {
    const py::ssize_t extent = pixels.shape(axis);
    if (extent > INT_MAX) {
        throw py::value_error("update_texture: axis " + std::to_string(axis) + " of " + std::to_string(extent) +
                              " pixels is larger than any texture");
    }
    return static_cast<int>(extent);
}

// Pixels are taken as uint8 only: a cast here would change the values.
void UpdateTexture(Texture& texture, OutArray const& argument, int x, int y) {
    py::handle object = argument.object;
    if (!bindings::IsByteArray(object)) {
        throw py::value_error("update_texture takes a uint8 array of shape (height, width, channels), got " +
                              DescribeArray(object));
    }
    // The uint8 dtype was checked just above, so only the rank remains to test before the shape is
    // read.
    const auto pixels = py::reinterpret_borrow<py::array>(object);
    if (pixels.ndim() != 3) {
        throw py::value_error("update_texture takes a uint8 array of shape (height, width, channels), got " +
                              DescribeArray(object));
    }
    const int height = Extent(pixels, 0);
    const int width = Extent(pixels, 1);
    const int channels = Extent(pixels, 2);
    // UpdateRegion is handed a single pointer, so the pixels go through EnsureArrayOf<uint8_t>
    // rather than the possibly strided original. With the dtype already uint8, no values change.
    const auto dense = bindings::EnsureArrayOf<std::uint8_t>(pixels);
    // The array is (height, width, channels) but the call takes width before height. For example,
    // a (16, 32, 4) array updates a 32-wide, 16-tall region at (x, y).
    texture.UpdateRegion(x, y, width, height, channels, dense.data());
}

}  // namespace

// Both bind_texture overloads are registered before InstallFastMethod. The fast path covers
// Texture only, so TypedTexture calls always reach the second overload through the fallback.
void BindTextureUnits(py::module_& m) {
    m.def("bind_texture", &BindTexture, py::arg("texture").none(false), py::arg("unit"));
    m.def("bind_texture", &BindTypedTexture, py::arg("texture").none(false), py::arg("unit"));
    bindings::InstallFastMethod(m, "bind_texture", &FastBindTexture);
    m.def(
        "texture_id", [](Texture const& texture) { return texture.GetOpenGLId(); }, py::arg("texture"));
    m.def(
        "texture_id", [](renderer::TypedTexture const& texture) { return texture.GetOpenGLId(); }, py::arg("texture"));
    // x and y default to 0, placing the region at the texture's origin.
    m.def("update_texture", &UpdateTexture, py::arg("texture"), py::arg("array"), py::arg("x") = 0, py::arg("y") = 0);
}

}  // namespace draw

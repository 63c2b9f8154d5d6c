#pragma once

// What the binding layer asks of a NumPy array on its hot paths, answered
// from the array's own struct without a call into NumPy or Python.
//
// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp):
// `detail::npy_api` (NumPy's C API table as pybind11 loads it, for the type
// check and the view constructor) and `detail::array_proxy` /
// `detail::array_descriptor_proxy` (NumPy's array and descriptor structs).

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "support/pybind11_pin.hpp"

namespace bindings {

// `object` as an array of T in the layout `Flags` asks for (copied where its
// own differs). A failed copy throws the exception NumPy raised (MemoryError
// for an array too large to copy): pybind11's array_t::ensure clears it.
template <typename T, int Flags = pybind11::array::c_style>
pybind11::array_t<T, Flags> EnsureArrayOf(pybind11::handle object) {
    namespace py = pybind11;
    PyObject* result =
        py::detail::npy_api::get().PyArray_FromAny_(object.ptr(), py::dtype::of<T>().release().ptr(), 0, 0,
                                                    py::detail::npy_api::NPY_ARRAY_ENSUREARRAY_ | Flags, nullptr);
    if (result == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::array_t<T, Flags>>(result);
}

// True for an ndarray or an instance of a subclass.
inline bool IsNdarray(pybind11::handle object) { return pybind11::detail::npy_api::get().PyArray_Check_(object.ptr()); }

// True for an ndarray of uint8 in any layout: pixels are taken as bytes only,
// since a cast would change their values.
inline bool IsByteArray(pybind11::handle object) {
    namespace py = pybind11;
    if (!IsNdarray(object)) return false;
    const auto* array = py::detail::array_proxy(object.ptr());
    return py::detail::array_descriptor_proxy(array->descr)->type_num == py::detail::npy_api::NPY_UBYTE_;
}

// The data of an ndarray whose extents are exactly `shape` (any container of
// extents), else null. The caller has checked its element type and layout.
template <typename Extents>
inline void const* DataOfShape(pybind11::handle object, Extents const& shape) {
    namespace py = pybind11;
    const auto* array = py::detail::array_proxy(object.ptr());
    if (array->nd != static_cast<int>(shape.size())) return nullptr;
    int axis = 0;
    for (const auto extent : shape) {
        if (array->dimensions[axis++] != static_cast<py::ssize_t>(extent)) return nullptr;
    }
    return array->data;
}

// The extent of an ndarray's first axis, -1 for a zero-dimensional one.
inline pybind11::ssize_t LeadingExtent(pybind11::handle object) {
    const auto* array = pybind11::detail::array_proxy(object.ptr());
    return array->nd > 0 ? array->dimensions[0] : -1;
}

// The first element of an ndarray that has exactly `shape` and is writeable,
// else null. The caller has checked its element type and layout.
inline void* WriteableDataOfShape(pybind11::handle object, std::initializer_list<pybind11::ssize_t> shape) {
    namespace py = pybind11;
    const auto* array = py::detail::array_proxy(object.ptr());
    if ((array->flags & py::detail::npy_api::NPY_ARRAY_WRITEABLE_) == 0) return nullptr;
    if (array->nd != static_cast<int>(shape.size())) return nullptr;
    int axis = 0;
    for (const py::ssize_t extent : shape) {
        if (array->dimensions[axis++] != extent) return nullptr;
    }
    return array->data;
}

// As WriteableDataOfShape, for a C-contiguous ndarray of any rank and shape
// (any container of extents). The caller has checked its element type.
template <typename Extents>
inline void* WriteableDenseDataOfShape(pybind11::handle object, Extents const& shape) {
    namespace py = pybind11;
    const auto* array = py::detail::array_proxy(object.ptr());
    constexpr int kDenseAndWriteable =
        py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ | py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    if ((array->flags & kDenseAndWriteable) != kDenseAndWriteable) return nullptr;
    if (array->nd != static_cast<int>(shape.size())) return nullptr;
    int axis = 0;
    for (const auto extent : shape) {
        if (array->dimensions[axis++] != static_cast<py::ssize_t>(extent)) return nullptr;
    }
    return array->data;
}

// For a writeable ndarray of exactly `shape` whose rows run backwards through
// memory and are otherwise packed (an `a[::-1]` view of a C-contiguous array
// of `item_bytes` elements): the lowest address of its data, where its last
// row starts; else null. The caller has checked its element type.
template <typename Extents>
inline void* WriteableRowReversedDataOfShape(pybind11::handle object, Extents const& shape, std::size_t item_bytes) {
    namespace py = pybind11;
    const auto* array = py::detail::array_proxy(object.ptr());
    if ((array->flags & py::detail::npy_api::NPY_ARRAY_WRITEABLE_) == 0) return nullptr;
    if (array->nd != static_cast<int>(shape.size()) || array->nd < 1) return nullptr;
    auto packed = static_cast<py::ssize_t>(item_bytes);
    for (int axis = array->nd - 1; axis >= 0; --axis) {
        const auto extent = static_cast<py::ssize_t>(shape[static_cast<std::size_t>(axis)]);
        if (array->dimensions[axis] != extent) return nullptr;
        if (axis > 0 && extent > 1 && array->strides[axis] != packed) return nullptr;
        if (axis > 0) packed *= extent;
    }
    const py::ssize_t rows = array->dimensions[0];
    if (rows < 2 || array->strides[0] != -packed) return nullptr;
    return array->data + (rows - 1) * array->strides[0];
}

// A writeable uint8 view of `data` (height, width, channels, rows packed)
// that keeps `owner` alive. NumPy's own constructor, without pybind11's shape
// and stride containers: it runs once per frame for images streamed to
// textures.
inline pybind11::array_t<std::uint8_t> ByteImageView(pybind11::handle owner, void* data, pybind11::ssize_t height,
                                                     pybind11::ssize_t width, pybind11::ssize_t channels) {
    namespace py = pybind11;
    const py::ssize_t shape[3] = {height, width, channels};
    const py::ssize_t strides[3] = {width * channels, channels, 1};
    const auto& api = py::detail::npy_api::get();
    PyObject* type = api.PyArray_DescrFromType_(py::detail::npy_api::NPY_UBYTE_);
    if (type == nullptr) throw py::error_already_set();
    auto view = py::reinterpret_steal<py::array_t<std::uint8_t>>(api.PyArray_NewFromDescr_(
        api.PyArray_Type_, type, 3, shape, strides, data, py::detail::npy_api::NPY_ARRAY_WRITEABLE_, nullptr));
    if (!view) throw py::error_already_set();
    if (api.PyArray_SetBaseObject_(view.ptr(), owner.inc_ref().ptr()) != 0) throw py::error_already_set();
    return view;
}

}  // namespace bindings

#pragma once

// The bytes of an array argument, for calls that take raw memory (GPU
// buffers, draw commands): a NumPy array or any other object with the buffer
// protocol (bytes, bytearray, memoryview, array.array). A C-contiguous one is
// read in place, any other layout is copied once in logical order. Object
// arrays hold pointers, not data, and are refused.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "out_array.hpp"

namespace draw {

struct ArrayBytes {
    pybind11::array array;  // keeps the bytes alive (the caller's array, or its copy)
    void const* data = nullptr;
    std::size_t size = 0;
};

inline void RefuseObjects(pybind11::array const& array, std::string const& what) {
    if (array.dtype().attr("hasobject").cast<bool>()) {
        throw pybind11::value_error(what + " takes arrays of numbers, got " + DescribeArray(array) +
                                    " (it holds Python objects)");
    }
}

// A buffer that is not a NumPy array as one, without a copy: its bytes when
// it is C-contiguous (np.frombuffer), else its items in logical order.
inline pybind11::array ArrayOfBuffer(pybind11::handle value) {
    namespace py = pybind11;
    auto numpy = py::module_::import("numpy");
    const py::memoryview view = py::reinterpret_borrow<py::object>(value);
    if (view.attr("c_contiguous").cast<bool>()) return numpy.attr("frombuffer")(view, numpy.attr("uint8"));
    return numpy.attr("ascontiguousarray")(view);
}

inline ArrayBytes ReadArrayBytes(pybind11::handle value, std::string const& what) {
    namespace py = pybind11;
    py::array array;
    if (py::isinstance<py::array>(value)) {
        array = py::reinterpret_borrow<py::array>(value);
    } else if (PyObject_CheckBuffer(value.ptr()) == 1) {
        array = ArrayOfBuffer(value);
    } else {
        throw py::type_error(what + " takes a NumPy array or another buffer (bytes, bytearray, memoryview), got " +
                             DescribeArray(value));
    }
    RefuseObjects(array, what);
    if (!(array.flags() & py::array::c_style)) {
        array =
            py::reinterpret_steal<py::array>(py::module_::import("numpy").attr("ascontiguousarray")(array).release());
    }
    return {array, array.data(), static_cast<std::size_t>(array.nbytes())};
}

// The caller's array, to be written in place: writeable and C-contiguous.
inline pybind11::array WritableArray(pybind11::handle value, std::string const& what) {
    namespace py = pybind11;
    if (py::isinstance<py::array>(value)) {
        auto array = py::reinterpret_borrow<py::array>(value);
        if ((array.flags() & py::array::c_style) && array.writeable()) {
            RefuseObjects(array, what);
            return array;
        }
    }
    throw py::value_error(what + " needs a writeable C-contiguous NumPy array, got " + DescribeArray(value));
}

}  // namespace draw

#pragma once

// Converting one Python value taken as py::object or py::args: pybind11's own
// failure is a RuntimeError naming the C++ type '?' in release builds, which
// tells the caller nothing. These throw TypeError naming what was expected.

#include <pybind11/pybind11.h>

#include <string>

namespace draw {

inline std::string TypeNameOf(pybind11::handle value) {
    return pybind11::str(pybind11::handle(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr()))).attr("__qualname__"))
        .cast<std::string>();
}

// `value` as T, or TypeError "<what> must be <expected>, not <type>".
template <typename T>
T CastArgument(pybind11::handle value, std::string const& what, char const* expected) {
    try {
        return value.cast<T>();
    } catch (pybind11::cast_error const&) {
        throw pybind11::type_error(what + " must be " + expected + ", not " + TypeNameOf(value));
    }
}

}  // namespace draw

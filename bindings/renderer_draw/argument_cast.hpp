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

// The UTF-8 bytes of a str (the caller has checked the type), or ValueError
// naming `what`: a lone surrogate has no UTF-8 form, and pybind11's own
// conversion would report it as an unnamed cast failure.
inline std::string TextArgument(pybind11::handle text, std::string const& what) {
    Py_ssize_t size = 0;
    char const* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (bytes == nullptr) {
        PyErr_Clear();
        throw pybind11::value_error(what + " is not text UTF-8 can encode (it holds a lone surrogate)");
    }
    return std::string(bytes, static_cast<std::size_t>(size));
}

}  // namespace draw

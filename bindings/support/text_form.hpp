#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace bindings {

// Renderer text (UTF-8) as a Python str; invalid UTF-8 raises UnicodeDecodeError.
inline pybind11::str DecodeUtf8(std::string const& text) { return pybind11::str(text); }

// `ClassName.ToString()` as the class's __repr__.
template <typename T>
pybind11::str ReprFromToString(T const& object) {
    return DecodeUtf8(object.ToString());
}

}  // namespace bindings

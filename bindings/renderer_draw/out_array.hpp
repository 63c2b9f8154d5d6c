#pragma once

// An array the call writes into. Taken as it is (no conversion: a converted
// copy would receive the pixels instead of the caller's array) and checked by
// the function, which raises ValueError for anything it cannot fill.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

#include "support/numpy_access.hpp"

namespace draw {

struct OutArray {
    pybind11::object object;
};

// "float64 array of shape (2, 2)", or the type of a non-array, for messages.
inline std::string DescribeArray(pybind11::handle value) {
    namespace py = pybind11;
    if (!bindings::IsNdarray(value)) {
        return std::string("a ") + Py_TYPE(value.ptr())->tp_name;
    }
    const auto text = py::str("a {} array of shape {}{}{}")
                          .format(value.attr("dtype"), value.attr("shape"),
                                  value.attr("flags").attr("c_contiguous").cast<bool>() ? "" : ", not C-contiguous",
                                  value.attr("flags").attr("writeable").cast<bool>() ? "" : ", read-only");
    return text.cast<std::string>();
}

}  // namespace draw

namespace pybind11::detail {

template <>
struct type_caster<draw::OutArray> {
    PYBIND11_TYPE_CASTER(draw::OutArray, const_name("numpy.ndarray"));

    bool load(handle source, bool) {
        value.object = reinterpret_borrow<object>(source);
        return true;
    }
};

}  // namespace pybind11::detail

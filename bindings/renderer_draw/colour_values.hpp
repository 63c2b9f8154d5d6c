#pragma once

// An RGBA colour argument of renderer_draw: four values, else ValueError (a
// wrong value, as NumPy says it) with the words renderer_bindings uses for
// its own vectors.

#include <pybind11/pybind11.h>

#include "math/vector.hpp"
#include "support/numpy_convert.hpp"

namespace draw {

inline math::Vector4<float> ColourOf(bindings::FloatArray const& values) {
    if (values.size() != 4) throw pybind11::value_error("Incompatible array size, expected 4 elements");
    return bindings::nparray_to_vector<4>(values);
}

}  // namespace draw

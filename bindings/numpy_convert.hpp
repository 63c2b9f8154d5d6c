#pragma once

// NumPy arrays to the renderer's math values. Arrays are read in their logical
// row-major order whatever their memory layout: a C-contiguous float32 array
// is read in place, any other layout is read through its strides or copied
// once, and nothing outside the array's own elements is ever read.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "math/matrix.hpp"
#include "math/vector.hpp"

namespace bindings {

namespace py = pybind11;

// A float32 array parameter: arrays of other types and array-likes are cast.
using FloatArray = py::array_t<float, py::array::forcecast>;

template <std::size_t N>
struct VectorOfSize;
template <>
struct VectorOfSize<2> {
    using type = math::Vector2<float>;
};
template <>
struct VectorOfSize<3> {
    using type = math::Vector3<float>;
};
template <>
struct VectorOfSize<4> {
    using type = math::Vector4<float>;
};

// N elements in total, any shape; components in logical order.
template <std::size_t N>
typename VectorOfSize<N>::type nparray_to_vector(FloatArray const& array) {
    if (array.size() != static_cast<py::ssize_t>(N)) {
        throw std::runtime_error("Incompatible array size, expected " + std::to_string(N) + " elements");
    }
    typename VectorOfSize<N>::type vector;
    if (array.flags() & py::array::c_style) {
        std::memcpy(vector.data(), array.data(), N * sizeof(float));
    } else {
        auto dense = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(array);
        if (!dense) throw py::error_already_set();
        std::memcpy(vector.data(), dense.data(), N * sizeof(float));
    }
    return vector;
}

// A (4, 4) array; element (r, c) becomes matrix storage 4c + r, so a matrix
// written row by row in NumPy reaches a column-major GL upload intact.
inline math::Matrix4<float> nparray_to_matrix(FloatArray const& array) {
    if (array.ndim() != 2) {
        throw std::runtime_error(
            "nparray_to_matrix: incompatible array dimensions. It requires an (n, n) array, so two dimensions are "
            "required");
    }
    if (array.shape(0) != 4 || array.shape(1) != 4) {
        throw std::runtime_error(
            "nparray_to_matrix: incompatible array size. It expects a (n, n) matrix of size 'n'");
    }
    math::Matrix4<float> matrix;
    const auto elements = array.unchecked<2>();
    for (py::ssize_t r = 0; r < 4; ++r) {
        for (py::ssize_t c = 0; c < 4; ++c) {
            matrix.data[4 * c + r] = elements(r, c);
        }
    }
    return matrix;
}

}  // namespace bindings

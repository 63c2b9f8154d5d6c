#pragma once

// NumPy arrays to the renderer's math values. Arrays are read in their logical
// row-major order whatever their memory layout: a C-contiguous float32 array
// is read in place, any other layout is copied once, and nothing outside the
// array's own elements is ever read.
//
// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp):
// `detail::npy_api` (NumPy's C API table as pybind11 loads it), and
// `detail::array_proxy` / `detail::array_descriptor_proxy` (NumPy's array and
// descriptor structs) to tell a dense array of the right type without a call
// into NumPy.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "math/matrix.hpp"
#include "math/vector.hpp"
#include "support/numpy_access.hpp"
#include "support/pybind11_pin.hpp"

namespace bindings {

namespace py = pybind11;

// An array parameter of element type T. It loads as pybind11's
// array_t<T, Flags | forcecast> does, and shows the same name in signatures
// (`numpy.ndarray[numpy.float32]`), with one shortcut on the hot path: an
// ndarray that already is a C-contiguous block of T in native byte order is
// taken as it is, without a round trip through NumPy's array construction.
// Anything else (other element types, other layouts, array-likes) goes through
// NumPy's forced cast.
template <typename T, int Flags = 0>
class ArrayArg : public py::array_t<T, Flags | py::array::forcecast> {
public:
    using Array = py::array_t<T, Flags | py::array::forcecast>;
    using Array::Array;

    // Empty until loaded (array_t's own default makes a new NumPy array).
    ArrayArg() : Array(py::handle(), py::object::borrowed_t{}) {}
};

// True for an ndarray (or subclass) of element type T in native byte order
// whose elements form one C-contiguous block.
template <typename T>
bool IsDenseArrayOf(py::handle object) {
    const auto& api = py::detail::npy_api::get();
    if (!api.PyArray_Check_(object.ptr())) return false;
    const auto* array = py::detail::array_proxy(object.ptr());
    const auto* type = py::detail::array_descriptor_proxy(array->descr);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr char kNativeOrder = '<';
#else
    constexpr char kNativeOrder = '>';
#endif
    const bool native = type->byteorder == '=' || type->byteorder == '|' || type->byteorder == kNativeOrder;
    return type->type_num == py::detail::npy_format_descriptor<T>::value && native &&
           (array->flags & py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_) != 0;
}

// A float32 array parameter: arrays of other types and array-likes are cast.
using FloatArray = ArrayArg<float>;

// Copies the array's first `count` elements, in logical row-major order, to
// `out`; the caller has checked that the array holds exactly `count`.
inline void CopyElements(FloatArray const& array, float* out, std::size_t count) {
    if (array.flags() & py::array::c_style) {
        std::memcpy(out, array.data(), count * sizeof(float));
        return;
    }
    const auto dense = EnsureArrayOf<float, py::array::c_style | py::array::forcecast>(array);
    std::memcpy(out, dense.data(), count * sizeof(float));
}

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
    CopyElements(array, vector.data(), N);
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
        throw std::runtime_error("nparray_to_matrix: incompatible array size. It expects a (n, n) matrix of size 'n'");
    }
    float rows[16];
    CopyElements(array, rows, 16);
    math::Matrix4<float> matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix.data[4 * c + r] = rows[4 * r + c];
        }
    }
    return matrix;
}

}  // namespace bindings

namespace pybind11::detail {

template <typename T, int Flags>
struct pyobject_caster<bindings::ArrayArg<T, Flags>> {
    using type = bindings::ArrayArg<T, Flags>;
    using Array = typename type::Array;

    bool load(handle source, bool convert) {
        if (bindings::IsDenseArrayOf<T>(source)) {
            value = reinterpret_borrow<type>(source);
            return true;
        }
        if (!convert && !Array::check_(source)) return false;
        value = reinterpret_steal<type>(Array::ensure(source).release());
        return static_cast<bool>(value);
    }

    static handle cast(handle const& source, return_value_policy, handle) { return source.inc_ref(); }

    PYBIND11_TYPE_CASTER(type, handle_type_name<Array>::name);
};

}  // namespace pybind11::detail

/*
 * Maps NumPy dtypes to the renderer's channel scalar types and back through the single table
 * kDtypes, and builds or normalizes the arrays that pixel reads and writes use. FindScalarOfDtype
 * and ScalarOfDtype scan the table by kind and item size, and only for native-order dtypes;
 * DtypeOf scans it by scalar for the reverse direction. NewPixelArray allocates an array shaped
 * for a read. IntOf and RectOf turn Python integers and (x, y, width, height) sequences into
 * range-checked C++ ints, so every error names the argument it came from.
 */
#include "pixel_arrays.hpp"

#include <climits>
#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace draw {

namespace {

// One row per accepted dtype: the NumPy kind character and item size that are matched against, the
// name DtypeOf builds the dtype from, and the channel type.
struct DtypeRow {
    char kind;
    py::ssize_t itemsize;
    char const* name;
    renderer::eScalarType scalar;
};

// Each (kind, itemsize) pair and each scalar appears exactly once, so a dtype found here
// round-trips through DtypeOf to an equal dtype. float64, int64, uint64 and bool have no row and
// are refused.
constexpr DtypeRow kDtypes[] = {
    {'u', 1, "uint8", renderer::eScalarType::UINT_8},     {'i', 1, "int8", renderer::eScalarType::INT_8},
    {'u', 2, "uint16", renderer::eScalarType::UINT_16},   {'i', 2, "int16", renderer::eScalarType::INT_16},
    {'u', 4, "uint32", renderer::eScalarType::UINT_32},   {'i', 4, "int32", renderer::eScalarType::INT_32},
    {'f', 2, "float16", renderer::eScalarType::FLOAT_16}, {'f', 4, "float32", renderer::eScalarType::FLOAT_32},
};

}  // namespace

// A non-native dtype with a matching kind and size, such as a byte-swapped float32, still gives
// nullopt because of the isnative test. The caller must convert it first.
std::optional<renderer::eScalarType> FindScalarOfDtype(py::dtype const& dtype) {
    const bool native = dtype.attr("isnative").cast<bool>();
    for (auto const& row : kDtypes) {
        if (native && dtype.kind() == row.kind && dtype.itemsize() == row.itemsize) return row.scalar;
    }
    return std::nullopt;
}

// `what` names the caller's argument in the message. For example, a float64 array yields a
// ValueError ending "got float64: convert it yourself ...".
renderer::eScalarType ScalarOfDtype(py::dtype const& dtype, char const* what) {
    if (auto scalar = FindScalarOfDtype(dtype)) return *scalar;
    throw py::value_error(std::string(what) +
                          " takes arrays of uint8, int8, uint16, int16, uint32, int32, float16 or "
                          "float32 in native byte order, got " +
                          py::str(py::handle(dtype)).cast<std::string>() +
                          ": convert it yourself (array.astype(numpy.float32)), nothing is cast here");
}

// This only throws for a scalar with no table row. pybind11 translates std::invalid_argument into
// a Python ValueError.
py::dtype DtypeOf(renderer::eScalarType scalar) {
    for (auto const& row : kDtypes) {
        if (row.scalar == scalar) return py::dtype(row.name);
    }
    throw std::invalid_argument("unknown channel type");
}

// asarray returns an existing ndarray as it is, and turns a list into a new contiguous array. Only
// a non-contiguous ndarray, such as a[:, ::2], pays a second copy through ascontiguousarray.
py::array DenseArray(py::handle value) {
    auto numpy = py::module_::import("numpy");
    py::array array = numpy.attr("asarray")(value);
    if (!array.attr("flags").attr("c_contiguous").cast<bool>()) array = numpy.attr("ascontiguousarray")(array);
    return array;
}

// `leading` is taken by value so that the channel axis can be appended to it. With FLOAT_32,
// leading {480, 640} and 3 channels, the shape is (480, 640, 3). With 1 channel and channel_axis
// false it is (480, 640); with channel_axis true it is (480, 640, 1). The contents are left
// uninitialised for the read to fill.
py::array NewPixelArray(renderer::eScalarType scalar, std::vector<py::ssize_t> leading, int channels,
                        bool channel_axis) {
    if (channels != 1 || channel_axis) leading.push_back(channels);
    return py::array(DtypeOf(scalar), leading);
}

int IntOf(pybind11::handle value, std::string const& what) {
    // bool is refused explicitly because it is an int subclass and would pass PyIndex_Check.
    // Floats and strings fail PyIndex_Check.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
        throw pybind11::type_error(what + " takes an integer, got " + pybind11::repr(value).cast<std::string>());
    }
    const auto number = pybind11::reinterpret_steal<pybind11::object>(PyNumber_Index(value.ptr()));
    if (!number) throw pybind11::error_already_set();
    int overflow = 0;
    // overflow is set past the long long range, and the int range is then checked separately. For
    // example, 2**31 raises a ValueError rather than wrapping.
    const long long wide = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow != 0 || wide < INT_MIN || wide > INT_MAX) {
        throw pybind11::value_error(what + " " + pybind11::repr(value).cast<std::string>() +
                                    " is far outside any texture or target");
    }
    return static_cast<int>(wide);
}

renderer::PixelRect RectOf(pybind11::handle value, std::string const& what) {
    // Only a tuple or a list is accepted, not any sequence, and the length must be exactly 4. The
    // values are not checked for sign or bounds here.
    if (!(pybind11::isinstance<pybind11::tuple>(value) || pybind11::isinstance<pybind11::list>(value)) ||
        pybind11::len(value) != 4) {
        throw pybind11::type_error(what + " takes (x, y, width, height), four integers, got " +
                                   pybind11::repr(value).cast<std::string>());
    }
    const auto items = pybind11::reinterpret_borrow<pybind11::sequence>(value);
    // Each item's error names its coordinate, e.g. "RenderTarget rect width".
    return {IntOf(items[0], what + " x"), IntOf(items[1], what + " y"), IntOf(items[2], what + " width"),
            IntOf(items[3], what + " height")};
}

}  // namespace draw

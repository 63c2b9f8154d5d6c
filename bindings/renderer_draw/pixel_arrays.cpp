#include "pixel_arrays.hpp"

#include <stdexcept>

namespace py = pybind11;

namespace draw {

namespace {

struct DtypeRow {
    char kind;
    py::ssize_t itemsize;
    char const* name;
    renderer::eScalarType scalar;
};

constexpr DtypeRow kDtypes[] = {
    {'u', 1, "uint8", renderer::eScalarType::UINT_8},     {'i', 1, "int8", renderer::eScalarType::INT_8},
    {'u', 2, "uint16", renderer::eScalarType::UINT_16},   {'i', 2, "int16", renderer::eScalarType::INT_16},
    {'u', 4, "uint32", renderer::eScalarType::UINT_32},   {'i', 4, "int32", renderer::eScalarType::INT_32},
    {'f', 2, "float16", renderer::eScalarType::FLOAT_16}, {'f', 4, "float32", renderer::eScalarType::FLOAT_32},
};

}  // namespace

std::optional<renderer::eScalarType> FindScalarOfDtype(py::dtype const& dtype) {
    const bool native = dtype.attr("isnative").cast<bool>();
    for (auto const& row : kDtypes) {
        if (native && dtype.kind() == row.kind && dtype.itemsize() == row.itemsize) return row.scalar;
    }
    return std::nullopt;
}

renderer::eScalarType ScalarOfDtype(py::dtype const& dtype, char const* what) {
    if (auto scalar = FindScalarOfDtype(dtype)) return *scalar;
    throw py::value_error(std::string(what) +
                          " takes arrays of uint8, int8, uint16, int16, uint32, int32, float16 or "
                          "float32 in native byte order, got " +
                          py::str(py::handle(dtype)).cast<std::string>() +
                          ": convert it yourself (array.astype(numpy.float32)), nothing is cast here");
}

py::dtype DtypeOf(renderer::eScalarType scalar) {
    for (auto const& row : kDtypes) {
        if (row.scalar == scalar) return py::dtype(row.name);
    }
    throw std::invalid_argument("unknown channel type");
}

py::array DenseArray(py::handle value) {
    auto numpy = py::module_::import("numpy");
    py::array array = numpy.attr("asarray")(value);
    if (!array.attr("flags").attr("c_contiguous").cast<bool>()) array = numpy.attr("ascontiguousarray")(array);
    return array;
}

py::array NewPixelArray(renderer::eScalarType scalar, std::vector<py::ssize_t> leading, int channels,
                        bool channel_axis) {
    if (channels != 1 || channel_axis) leading.push_back(channels);
    return py::array(DtypeOf(scalar), leading);
}

}  // namespace draw

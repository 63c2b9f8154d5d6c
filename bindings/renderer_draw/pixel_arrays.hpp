#pragma once

// NumPy arrays as pixels: the dtype names the channel type exactly (no cast),
// and arrays made for reads have the dtype and shape the pixels need.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "renderer/gl/pixel_format.hpp"
#include "renderer/gl/readback.hpp"

namespace draw {

// The dtypes pixels are taken in, and their channel types.
renderer::eScalarType ScalarOfDtype(pybind11::dtype const& dtype, char const* what);
// The same, or nothing for a dtype outside the table.
std::optional<renderer::eScalarType> FindScalarOfDtype(pybind11::dtype const& dtype);
pybind11::dtype DtypeOf(renderer::eScalarType scalar);

// `value` as a C-contiguous array (copied once only when it is not one).
pybind11::array DenseArray(pybind11::handle value);

// An array of `scalar` with `leading` extents, then the channel axis unless
// one channel and no channel axis is asked for.
pybind11::array NewPixelArray(renderer::eScalarType scalar, std::vector<pybind11::ssize_t> leading, int channels,
                              bool channel_axis);

// An integer (int, a NumPy integer; not bool) that fits in int: TypeError
// otherwise, ValueError past int, naming `what`.
int IntOf(pybind11::handle value, std::string const& what);
// (x, y, width, height) given as a tuple or list of four integers; TypeError otherwise.
renderer::PixelRect RectOf(pybind11::handle value, std::string const& what);

}  // namespace draw

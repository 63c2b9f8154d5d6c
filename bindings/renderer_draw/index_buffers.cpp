// IndexBuffer: 8-, 16- or 32-bit indices kept as given, a renderer_bindings.IndexBuffer that draw() reads
// with the buffer's own index type.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <memory>
#include <string>

#include "draw_areas.hpp"
#include "pixel_arrays.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/typed_index_buffer.hpp"
#include "support/releasable.hpp"

namespace py = pybind11;

namespace draw {

namespace {

std::shared_ptr<renderer::TypedIndexBuffer> MakeIndexBuffer(py::handle value, renderer::eBufferUsage usage) {
    // The array's own dtype is used as it is, with no conversion.
    const py::array indices = DenseArray(value);
    const py::dtype dtype = indices.dtype();
    const bool native = dtype.attr("isnative").cast<bool>();
    const auto size = dtype.itemsize();
    // Only native-order unsigned integers of 1, 2 or 4 bytes pass. int32 fails on kind, uint64 on
    // size, and a big-endian '>u2' on byte order.
    if (dtype.kind() != 'u' || !native || (size != 1 && size != 2 && size != 4)) {
        throw py::value_error("IndexBuffer takes a uint8, uint16 or uint32 array in native byte order, got " +
                              py::str(py::handle(dtype)).cast<std::string>() +
                              ": convert it yourself (indices.astype(numpy.uint16)), nothing is cast here");
    }
    if (indices.ndim() != 1) {
        throw py::value_error("IndexBuffer takes a 1-dimensional array of indices, got " +
                              std::to_string(indices.ndim()) + " dimensions");
    }
    // The count must fit in unsigned int, because it is passed as one below.
    if (indices.size() > static_cast<py::ssize_t>(UINT_MAX)) {
        throw py::value_error("IndexBuffer: " + std::to_string(indices.size()) + " indices are more than " +
                              std::to_string(UINT_MAX));
    }
    // The item size is passed along as the index size, so draw() reads uint8, uint16 or uint32
    // indices as given.
    return std::make_shared<renderer::TypedIndexBuffer>(usage, static_cast<unsigned int>(indices.size()),
                                                        indices.data(), static_cast<unsigned int>(size));
}

}  // namespace

void BindIndexBuffers(py::module_& m) {
    // Registering renderer::IndexBuffer as the base lets a TypedIndexBuffer be passed wherever
    // that base type is taken.
    auto index_buffer_class =
        py::class_<renderer::TypedIndexBuffer, renderer::IndexBuffer, std::shared_ptr<renderer::TypedIndexBuffer>>(
            m, "IndexBuffer");
    index_buffer_class
        .def(py::init(&MakeIndexBuffer), py::arg("indices"), py::kw_only(),
             py::arg("usage") = renderer::eBufferUsage::STATIC)
        .def_property_readonly("index_size", &renderer::TypedIndexBuffer::GetIndexSize)
        .def_property_readonly("dtype", [](renderer::TypedIndexBuffer const& buffer) {
            // An index size of 1 or 2 gives uint8 or uint16; any other size reads as uint32.
            return py::dtype(buffer.GetIndexSize() == 1 ? "uint8" : buffer.GetIndexSize() == 2 ? "uint16" : "uint32");
        });
    bindings::AddRelease(index_buffer_class);
}

}  // namespace draw

// Buffer (a GL buffer of raw bytes from NumPy), uniform and storage blocks:
// bind_block and block_dtype.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "array_bytes.hpp"
#include "draw_areas.hpp"
#include "held_bindings.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/program_blocks.hpp"
#include "support/releasable.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::BlockLayout;
using renderer::BlockMember;
using renderer::eBufferBinding;
using renderer::GpuBuffer;

// Matches the kind by comparing it with each binding's ToString name, trying the four kinds in
// this order.
eBufferBinding BindingFromName(std::string const& name) {
    for (auto kind : {eBufferBinding::UNIFORM, eBufferBinding::STORAGE, eBufferBinding::TRANSFORM_FEEDBACK,
                      eBufferBinding::ATOMIC_COUNTER}) {
        if (name == renderer::ToString(kind)) return kind;
    }
    // An alias accepted besides the ToString names; it maps to the same storage binding.
    if (name == "shader_storage") return eBufferBinding::STORAGE;  // the name memory_barrier uses
    throw py::value_error("Buffer.bind_base kind '" + name +
                          "' is not one of 'uniform', 'storage' (or 'shader_storage'), 'transform_feedback', "
                          "'atomic_counter'");
}

// Rejects a negative offset before the cast to size_t, where -1 would otherwise become a huge
// offset.
std::size_t Offset(long long offset, char const* what) {
    if (offset < 0)
        throw py::value_error(std::string(what) + ": offset must not be negative, got " + std::to_string(offset));
    return static_cast<std::size_t>(offset);
}

std::shared_ptr<GpuBuffer> MakeBuffer(py::object data, std::optional<long long> size) {
    // True when both data and size are given (false == false) or neither is (true == true), so
    // exactly one of the two is required.
    if (data.is_none() == !size.has_value()) {
        throw py::type_error("Buffer takes an array, or size=n bytes: one of the two");
    }
    if (size) {
        if (*size <= 0) throw py::value_error("Buffer: size must be at least 1 byte, got " + std::to_string(*size));
        // A null data pointer makes a buffer of size bytes that this code does not fill.
        return std::make_shared<GpuBuffer>(static_cast<std::size_t>(*size), nullptr);
    }
    const ArrayBytes bytes = ReadArrayBytes(data, "Buffer");
    // An empty array gets the same one-byte minimum as size=.
    if (bytes.size == 0) throw py::value_error("Buffer: the array is empty (a buffer holds at least 1 byte)");
    return std::make_shared<GpuBuffer>(bytes.size, bytes.data);
}

void Write(GpuBuffer& buffer, py::handle data, long long offset) {
    // The whole array's bytes are written starting at the checked offset.
    const ArrayBytes bytes = ReadArrayBytes(data, "Buffer.write");
    buffer.Write(Offset(offset, "Buffer.write"), bytes.size, bytes.data);
}

// count is in items of dtype, not bytes; with no count, every whole item from offset is read. With
// a 10-byte buffer, offset 2 and float32: available = (10 - 2) / 4 = 2, count None reads 2 floats,
// and count 3 raises.
py::array Read(GpuBuffer const& buffer, py::object dtype_like, std::optional<long long> count, long long offset) {
    const std::size_t start = Offset(offset, "Buffer.read");
    const py::dtype dtype = py::dtype::from_args(dtype_like);
    // Object dtypes are refused, and so is itemsize 0, which would divide by zero in available
    // below.
    if (dtype.attr("hasobject").cast<bool>() || dtype.itemsize() == 0) {
        throw py::value_error("Buffer.read: dtype " + py::str(py::handle(dtype)).cast<std::string>() +
                              " holds no numbers");
    }
    const auto item = static_cast<std::size_t>(dtype.itemsize());
    // The ternary avoids unsigned underflow of GetSize() - start when the offset is past the end.
    // In that case available is 0 and the check below raises.
    const std::size_t available = start <= buffer.GetSize() ? (buffer.GetSize() - start) / item : 0;
    // A negative count is checked before it is cast to size_t.
    if (count && *count < 0) throw py::value_error("Buffer.read: count must not be negative");
    const std::size_t n = count ? static_cast<std::size_t>(*count) : available;
    if (start > buffer.GetSize() || n > available) {
        throw py::value_error("Buffer.read: " + std::to_string(n) + " items of " + std::to_string(item) +
                              " bytes at offset " + std::to_string(start) + " run past the buffer's " +
                              std::to_string(buffer.GetSize()) + " bytes");
    }
    // The result is a fresh 1-D array of n items that Read fills in place.
    py::array out(dtype, std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
    buffer.Read(start, n * item, out.mutable_data());
    return out;
}

void ReadInto(GpuBuffer const& buffer, py::handle out, long long offset) {
    py::array array = WritableArray(out, "Buffer.read_into");
    // The byte count is the whole of out's nbytes, so the array's size decides how much is read
    // from offset.
    buffer.Read(Offset(offset, "Buffer.read_into"), static_cast<std::size_t>(array.nbytes()), array.mutable_data());
}

// ---------------------------------------------------------------- block dtypes

std::string ScalarFormat(char scalar) {
    // The formats use '=' for native byte order. 'd' maps to float64, 'i' to int32, 'u' and 'b'
    // both to uint32, and any other code to float32.
    switch (scalar) {
        case 'd':
            return "=f8";
        case 'i':
            return "=i4";
        case 'u':
        case 'b':
            return "=u4";
        default:
            return "=f4";
    }
}

// One field: a scalar, a vector (rows), a matrix (columns, padded rows; rows,
// padded columns when row-major), each as an array when the member is one.
py::tuple FieldFormat(BlockMember const& member, long long elements) {
    // This is 8 bytes for a double and 4 for everything else, matching ScalarFormat's sizes.
    const long long scalar = member.scalar == 'd' ? 8 : 4;
    py::list shape;
    long long element_bytes = scalar;
    // A matrix's shape is (major, matrix_stride / scalar). A column-major float mat3 with
    // matrix_stride 16 gives (3, 4) and 48 bytes; when row-major, major is the row count.
    if (member.columns > 1) {
        const long long major = member.row_major ? member.rows : member.columns;
        shape.append(major);
        shape.append(member.matrix_stride / scalar);
        element_bytes = major * member.matrix_stride;
    } else if (member.rows > 1) {
        shape.append(member.rows);
        element_bytes = member.rows * scalar;
    }
    // A count of 1 adds no array dimension, so a one-element array looks like a single member.
    if (elements != 1) {
        // When the array stride is wider than an element, the padding shows as extra components. A
        // float vec3 array with stride 16 becomes (n, 4), and a float array with stride 16 also
        // becomes (n, 4).
        if (member.array_stride > element_bytes) {
            if (member.columns > 1) {
                throw py::value_error("block_dtype: the matrix array '" + member.name + "' has padding no field shows");
            }
            // A padded element shows its padding as trailing components.
            shape = py::list();
            shape.append(member.array_stride / scalar);
        }
        // The element count becomes the leading dimension, as in (n,) + element shape.
        shape.insert(0, elements);
    }
    return py::make_tuple(ScalarFormat(member.scalar), py::tuple(shape));
}

// Builds a NumPy dtype from a dict of names, formats, offsets and itemsize. Fields then sit at
// GL's offsets with gaps left in place, and itemsize can cover trailing padding.
py::object MakeDtype(py::list names, py::list formats, py::list offsets, long long itemsize) {
    py::dict spec;
    spec["names"] = names;
    spec["formats"] = formats;
    spec["offsets"] = offsets;
    spec["itemsize"] = itemsize;
    return py::module_::import("numpy").attr("dtype")(spec);
}

// Members of a storage block's top-level array of structs ("objects[0].colour"),
// gathered into one field of that many structs.
struct StructArray {
    // The outer name, as in "objects".
    std::string name;
    // The offset of the first gathered member, which is where the struct array is placed.
    long long offset = 0;
    // The top-level array size; 0 means runtime-sized, so length decides the count.
    long long size = 0;
    // The byte distance between consecutive structs, used as the inner dtype's itemsize.
    long long stride = 0;
    std::vector<BlockMember> members;  // named within the struct
};

py::object BlockDtype(renderer::Program const& program, std::string const& name, long long length) {
    // length supplies the element count for runtime-sized arrays (array_size or top-level size 0).
    // With the default 0 those arrays are left out.
    if (length < 0) throw py::value_error("block_dtype: length must not be negative, got " + std::to_string(length));
    const BlockLayout layout = renderer::DescribeBlock(program, name);
    py::list names, formats, offsets;
    long long itemsize = layout.size;
    std::vector<StructArray> arrays;
    for (auto const& member : layout.members) {
        // "[0]." marks a member of the first struct of an array of structs. Only arrays whose
        // top-level size is not 1 are gathered; with a top-level size of 1 the member keeps its
        // dotted name as a plain field.
        const auto split = member.name.find("[0].");
        if (split != std::string::npos && member.top_level_size != 1) {
            const std::string outer = member.name.substr(0, split);
            // A new group starts whenever the outer name differs from the last group's, so members
            // are gathered only while they come in a row.
            if (arrays.empty() || arrays.back().name != outer) {
                arrays.push_back({outer, member.offset, member.top_level_size, member.top_level_stride, {}});
            }
            BlockMember inner = member;
            // The +4 skips "[0].", so "objects[0].colour" becomes "colour".
            inner.name = member.name.substr(split + 4);
            arrays.back().members.push_back(inner);
            continue;
        }
        // An array_size of 0 marks a runtime-sized array, which takes its count from length.
        const long long elements = member.array_size == 0 ? length : member.array_size;
        if (elements == 0) continue;  // a runtime-sized array asked with no elements
        names.append(member.name);
        formats.append(FieldFormat(member, elements));
        offsets.append(member.offset);
        // The itemsize grows to cover a runtime array. Offset 16, stride 16 and length 10 give
        // max(layout.size, 176).
        if (member.array_size == 0) itemsize = std::max(itemsize, member.offset + elements * member.array_stride);
    }
    for (auto const& array : arrays) {
        const long long elements = array.size == 0 ? length : array.size;
        if (elements == 0) continue;
        py::list inner_names, inner_formats, inner_offsets;
        for (auto const& member : array.members) {
            inner_names.append(member.name);
            // An inner member with array_size 0 is treated as one element.
            inner_formats.append(FieldFormat(member, member.array_size == 0 ? 1 : member.array_size));
            // Inner offsets are relative to the struct's start, not to the block.
            inner_offsets.append(member.offset - array.offset);
        }
        names.append(array.name);
        // The format is (struct dtype, (elements,)): a subarray of elements structs, each stride
        // bytes wide.
        formats.append(py::make_tuple(MakeDtype(inner_names, inner_formats, inner_offsets, array.stride),
                                      py::make_tuple(elements)));
        offsets.append(array.offset);
        // The block's itemsize is extended so that every struct fits.
        itemsize = std::max(itemsize, array.offset + elements * array.stride);
    }
    return MakeDtype(names, formats, offsets, itemsize);
}

}  // namespace

void BindGpuBuffers(py::module_& m) {
    auto buffer_class = py::class_<GpuBuffer, std::shared_ptr<GpuBuffer>>(m, "Buffer");
    // data can be passed by position and size only by keyword; MakeBuffer enforces that exactly
    // one is given.
    buffer_class.def(py::init(&MakeBuffer), py::arg("data") = py::none(), py::kw_only(), py::arg("size") = py::none())
        .def("write", &Write, py::arg("data"), py::arg("offset") = 0)
        .def("read", &Read, py::arg("dtype") = "uint8", py::arg("count") = py::none(), py::arg("offset") = 0)
        .def("read_into", &ReadInto, py::arg("out"), py::arg("offset") = 0)
        .def(
            "bind_base",
            [](std::shared_ptr<GpuBuffer> const& buffer, std::string const& kind, unsigned int index) {
                // An unknown kind raises here, before any GL binding is made.
                const eBufferBinding binding = BindingFromName(kind);
                buffer->BindBase(binding, index);
                // The buffer's shared_ptr is held at point kIndexedBufferPoints + binding and the
                // given index, so an inline Buffer(...).bind_base(...) keeps its buffer alive
                // while it is bound.
                HoldWhileBound(kIndexedBufferPoints + static_cast<unsigned int>(binding), index, buffer);
            },
            py::arg("kind"), py::arg("index"))
        .def("orphan", &GpuBuffer::Orphan)
        .def_property_readonly("size", &GpuBuffer::GetSize)
        .def_property_readonly("opengl_id", &GpuBuffer::GetOpenGLId)
        .def("__repr__", &GpuBuffer::ToString);
    bindings::AddRelease(buffer_class);

    m.def("bind_block", &renderer::BindBlock, py::arg("program"), py::arg("name"), py::arg("binding"));
    // length is keyword-only and defaults to 0, which leaves runtime-sized arrays out.
    m.def("block_dtype", &BlockDtype, py::arg("program"), py::arg("name"), py::kw_only(), py::arg("length") = 0);
}

}  // namespace draw

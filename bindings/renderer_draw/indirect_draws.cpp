// draw_indirect and multi_draw_indirect (draw commands from NumPy or a
// Buffer), their command dtypes, and capture() for transform feedback.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "argument_cast.hpp"
#include "array_bytes.hpp"
#include "draw_areas.hpp"
#include "renderer/gl/indirect_draw.hpp"
#include "renderer/gl/transform_feedback.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::ePrimitive;
using renderer::GpuBuffer;
using renderer::VertexArray;

// The field order follows the command layout. Indexed commands have 5 fields (20 bytes) and
// non-indexed ones have 4 (16 bytes).
constexpr char const* kElementsFields[] = {"count", "instance_count", "first_index", "base_vertex", "base_instance"};
constexpr char const* kArraysFields[] = {"count", "instance_count", "first", "base_instance"};

py::object CommandDtype(bool elements) {
    py::list fields;
    const auto add = [&](char const* name, char const* format) { fields.append(py::make_tuple(name, format)); };
    if (elements) {
        // base_vertex is the only signed field; every other field is a native 32-bit unsigned
        // integer.
        for (auto const* name : kElementsFields) add(name, std::string(name) == "base_vertex" ? "=i4" : "=u4");
    } else {
        for (auto const* name : kArraysFields) add(name, "=u4");
    }
    return py::module_::import("numpy").attr("dtype")(fields);
}

// The command array as GL reads it: a structured dtype of the command's size
// whose fields are 32-bit integers, or an (n, 5 | 4) int32/uint32 array.
bool IsCommandArray(py::array const& array, std::size_t command_size) {
    const py::dtype dtype = array.dtype();
    // Without fields, the array needs 4-byte integers in 2 dimensions whose row fills one command.
    // For a 20-byte command that is (n, 5) int32 or uint32.
    if (dtype.attr("fields").is_none()) {
        const char kind = dtype.kind();
        return (kind == 'u' || kind == 'i') && dtype.itemsize() == 4 && array.ndim() == 2 &&
               static_cast<std::size_t>(array.shape(1)) * 4 == command_size;
    }
    // A structured dtype must be exactly one command wide with at most one dimension. Its field
    // names are not checked, only that each field is a 4-byte integer.
    if (static_cast<std::size_t>(dtype.itemsize()) != command_size || array.ndim() > 1) return false;
    for (auto field : dtype.attr("fields").attr("values")()) {
        const py::dtype type = field.cast<py::tuple>()[0].cast<py::dtype>();
        if (type.itemsize() != 4 || (type.kind() != 'u' && type.kind() != 'i')) return false;
    }
    return true;
}

void DrawCommands(char const* what, VertexArray const& array, ePrimitive primitive, py::handle commands,
                  long long offset, std::optional<long long> count, bool multi) {
    // The command size depends on the vertex array; an indexed array uses the DrawElementsCommand
    // size, as checked below.
    const std::size_t size = renderer::CommandSize(array);
    if (offset < 0) throw py::value_error(std::string(what) + ": offset must not be negative");
    if (count && *count < 0) throw py::value_error(std::string(what) + ": count must not be negative");
    renderer::IndirectCommands source;
    // For a Buffer, offset is in bytes and count is in commands.
    if (py::isinstance<GpuBuffer>(commands)) {
        auto const& buffer = commands.cast<GpuBuffer const&>();
        source.buffer = &buffer;
        source.offset = static_cast<std::size_t>(offset);
        // The ternary avoids unsigned underflow when offset lies past the end. A 100-byte buffer
        // with offset 20 and 20-byte commands gives available = 4.
        const std::size_t available = source.offset <= buffer.GetSize() ? (buffer.GetSize() - source.offset) / size : 0;
        // With no count, draw_indirect draws 1 command and multi_draw_indirect draws every
        // available one (4 in the example above).
        source.count = count ? static_cast<std::size_t>(*count) : multi ? available : 1;
        if (source.count > available) {
            throw py::value_error(std::string(what) + ": " + std::to_string(source.count) + " commands of " +
                                  std::to_string(size) + " bytes from offset " + std::to_string(offset) +
                                  " run past the buffer's " + std::to_string(buffer.GetSize()) + " bytes");
        }
        renderer::DrawIndirect(array, primitive, source, multi);
        return;
    }
    // For an array, the commands are read from the array's host memory.
    const ArrayBytes bytes = ReadArrayBytes(commands, what);
    if (!IsCommandArray(bytes.array, size)) {
        const bool indexed = size == sizeof(renderer::DrawElementsCommand);
        throw py::value_error(std::string(what) + ": " + (indexed ? "an indexed" : "a non-indexed") +
                              " vertex array draws " + (indexed ? "DRAW_ELEMENTS_COMMAND" : "DRAW_ARRAYS_COMMAND") +
                              " records (or an (n, " + std::to_string(size / 4) + ") uint32 array), got " +
                              DescribeArray(commands));
    }
    // offset and count are refused for arrays, even when the array itself is valid.
    if (offset != 0 || count) {
        throw py::value_error(std::string(what) + ": offset and count apply to a Buffer; slice the array instead");
    }
    source.data = bytes.data;
    // The count is the number of whole commands in the array's bytes.
    source.count = bytes.size / size;
    renderer::DrawIndirect(array, primitive, source, multi);
}

void BindDrawFunction(py::module_& m, char const* name, bool multi) {
    m.def(
        name,
        [name, multi](VertexArray const& array, ePrimitive primitive, py::handle commands, long long offset,
                      std::optional<long long> count) {
            // name labels the error messages, and multi chooses between one indirect draw and a
            // multi-draw.
            DrawCommands(name, array, primitive, commands, offset, count, multi);
        },
        py::arg("vertex_array"), py::arg("primitive"), py::arg("commands"), py::kw_only(), py::arg("offset") = 0,
        py::arg("count") = py::none());
}

}  // namespace

void BindIndirectDraws(py::module_& m) {
    // These dtypes can build command arrays that IsCommandArray accepts as structured records.
    m.attr("DRAW_ELEMENTS_COMMAND") = CommandDtype(true);
    m.attr("DRAW_ARRAYS_COMMAND") = CommandDtype(false);
    BindDrawFunction(m, "draw_indirect", false);
    BindDrawFunction(m, "multi_draw_indirect", true);

    using renderer::TransformFeedbackCapture;
    // Capture is a context manager: entering calls Begin and leaving calls End.
    py::class_<TransformFeedbackCapture, std::shared_ptr<TransformFeedbackCapture>>(m, "Capture")
        .def("__enter__",
             [](std::shared_ptr<TransformFeedbackCapture> const& capture) {
                 capture->Begin();
                 // Returning the capture lets "with capture(...) as c" bind it.
                 return capture;
             })
        .def("__exit__", [](TransformFeedbackCapture& capture, py::object const&, py::object const&,
                            py::object const&) { capture.End(); });
    m.def(
        "capture",
        [](py::object buffers, ePrimitive primitive, bool discard) {
            std::vector<std::shared_ptr<GpuBuffer>> list;
            // A single Buffer is taken as a one-element list; anything else must cast to a
            // sequence of Buffers.
            if (py::isinstance<GpuBuffer>(buffers)) {
                list.push_back(buffers.cast<std::shared_ptr<GpuBuffer>>());
            } else {
                list = CastArgument<std::vector<std::shared_ptr<GpuBuffer>>>(
                    buffers, "capture: buffers", "a renderer_draw.Buffer or a sequence of them");
            }
            return std::make_shared<TransformFeedbackCapture>(std::move(list), primitive, discard);
        },
        py::arg("buffers"), py::arg("primitive") = ePrimitive::POINTS, py::kw_only(), py::arg("discard") = false);
}

}  // namespace draw

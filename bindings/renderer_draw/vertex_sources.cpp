// link_buffer: vertex data in a Buffer, described by a NumPy structured dtype
// (field names are the program's input names, field offsets and itemsize the
// record layout), read without a cast; vertex_array: a whole mesh in one
// call, each buffer or array described by a format string.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "argument_cast.hpp"
#include "draw_areas.hpp"
#include "pixel_arrays.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/vertex_array.hpp"
#include "renderer/gl/vertex_format.hpp"
#include "renderer/gl/vertex_source.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::VertexField;
using renderer::VertexSource;

// The str() of any Python object, for error messages.
std::string Text(py::handle value) { return py::str(value).cast<std::string>(); }

// Every link_buffer refusal is a ValueError whose message starts with "link_buffer: ".
[[noreturn]] void Refuse(std::string const& why) { throw py::value_error("link_buffer: " + why); }

// The fields `normalized` names: True for every field, False for none, or names.
std::set<std::string> NormalizedNames(py::handle normalized, std::vector<std::string> const& names) {
    // True selects every field and False none. A single str is one name rather than a sequence of
    // characters; any other iterable must hold only str. Repeated names collapse in the set, and a
    // name that is not a layout field raises ValueError.
    if (py::isinstance<py::bool_>(normalized)) {
        return normalized.cast<bool>() ? std::set<std::string>(names.begin(), names.end()) : std::set<std::string>{};
    }
    std::set<std::string> chosen;
    if (py::isinstance<py::str>(normalized)) {
        chosen.insert(normalized.cast<std::string>());
    } else {
        for (auto item : normalized) {
            chosen.insert(CastArgument<std::string>(item, "link_buffer: each name in normalized", "a str"));
        }
    }
    for (auto const& name : chosen) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            Refuse("normalized names '" + name + "', which is not a field of the layout");
        }
    }
    return chosen;
}

// entry is a dtype.fields value, (dtype, offset[, title]). A sub-array field such as ('model',
// 'f4', (4, 4)) gives base f4 and shape {4, 4}; a plain field keeps an empty shape. Nested
// structured fields are refused.
VertexField FieldOf(std::string const& name, py::tuple const& entry, bool normalized) {
    const auto dtype = py::reinterpret_borrow<py::dtype>(entry[0]);
    const long long offset = entry[1].cast<long long>();
    VertexField field;
    field.name = name;
    field.offset = static_cast<std::uint64_t>(offset);
    field.normalized = normalized;
    py::dtype base = dtype;
    if (dtype.attr("subdtype").is_none()) {
        if (!dtype.attr("fields").is_none()) Refuse("field '" + name + "' is itself structured");
    } else {
        base = py::reinterpret_borrow<py::dtype>(dtype.attr("base"));
        for (auto extent : dtype.attr("shape")) field.shape.push_back(extent.cast<std::uint32_t>());
    }
    // A component type with no renderer scalar is recorded by its dtype name instead of being
    // refused here.
    if (auto scalar = FindScalarOfDtype(base)) {
        field.component = *scalar;
    } else {
        field.unsupported = Text(base);
    }
    return field;
}

// layout is anything numpy.dtype accepts.
VertexSource SourceOf(py::handle layout, long long offset, std::optional<long long> stride, long long divisor,
                      py::handle normalized, bool allow_missing) {
    // Only a structured dtype has names; a plain one such as 'f4' is refused with an example of
    // the expected form.
    const py::dtype dtype = py::dtype::from_args(py::reinterpret_borrow<py::object>(layout));
    if (dtype.attr("names").is_none()) {
        Refuse(
            "layout must be a structured dtype whose field names are the program's input names, such as "
            "[('position', 'f4', 3), ('model', 'f4', (4, 4))]; got " +
            Text(dtype));
    }
    if (offset < 0) Refuse("offset must not be negative, got " + std::to_string(offset));
    // The divisor is stored as uint32, so it is checked against 0 to 2**32 - 1 before the cast.
    if (divisor < 0 || divisor > 0xFFFFFFFFll) {
        Refuse("divisor must be 0 (per vertex) or a positive count of instances per record, got " +
               std::to_string(divisor));
    }
    // Without a stride, records are dtype.itemsize apart: [('position', 'f4', 3), ('model', 'f4',
    // (4, 4))] gives 12 + 64 = 76 bytes, with offsets 0 and 12.
    const long long record = stride.value_or(dtype.itemsize());
    if (record < 1) Refuse("stride must be at least 1 byte, got " + std::to_string(record));
    std::vector<std::string> names;
    for (auto name : dtype.attr("names")) names.push_back(name.cast<std::string>());
    const std::set<std::string> chosen = NormalizedNames(normalized, names);
    VertexSource source;
    const py::dict fields = dtype.attr("fields");
    // Fields are kept in the dtype's name order.
    for (auto const& name : names) {
        source.fields.push_back(FieldOf(name, fields[py::str(name)].cast<py::tuple>(), chosen.count(name) != 0));
    }
    source.offset = static_cast<std::uint64_t>(offset);
    source.stride = static_cast<std::uint64_t>(record);
    source.divisor = static_cast<std::uint32_t>(divisor);
    source.allow_missing = allow_missing;
    return source;
}

// Builds the source from the Python arguments, then hands the buffer and source to the renderer's
// VertexArray::LinkBuffer.
void LinkBuffer(renderer::VertexArray& array, std::shared_ptr<renderer::GpuBuffer> buffer,
                renderer::Program const& program, py::handle layout, long long offset, std::optional<long long> stride,
                long long divisor, py::handle normalized, bool allow_missing) {
    array.LinkBuffer(std::move(buffer), program, SourceOf(layout, offset, stride, divisor, normalized, allow_missing));
}

[[noreturn]] void RefuseMesh(std::string const& why) { throw py::value_error("vertex_array: " + why); }

// What a plain array's dtype must be for `source`: every field's own component type.
void CheckArrayFits(py::array const& data, VertexSource const& source, std::string const& format) {
    // Structured arrays are checked only for record size against the format's stride. Plain arrays
    // must already hold each field's exact component type, so float64 data for a format that reads
    // float32 is refused rather than cast.
    const py::dtype dtype = data.dtype();
    if (!dtype.attr("fields").is_none()) {
        if (static_cast<std::uint64_t>(dtype.itemsize()) != source.stride) {
            RefuseMesh("a structured array of " + std::to_string(dtype.itemsize()) + "-byte records, and format '" +
                       format + "' describes " + std::to_string(source.stride) + "-byte records");
        }
        return;
    }
    const auto scalar = FindScalarOfDtype(dtype);
    for (auto const& field : source.fields) {
        if (!scalar || !field.unsupported.empty() || *scalar != field.component) {
            RefuseMesh("format '" + format + "' reads input '" + field.name + "' as " +
                       (field.unsupported.empty() ? renderer::ScalarName(field.component) : field.unsupported) +
                       ", and the array holds " + Text(dtype) +
                       ": pass an array of that type (nothing is cast here), a structured array or a Buffer");
        }
    }
    // The data must be whole records: with a 12-byte stride, 36 bytes pass as 3 records and 40
    // bytes are refused.
    const auto bytes = static_cast<std::uint64_t>(data.nbytes());
    if (bytes % source.stride != 0) {
        RefuseMesh("the array's " + std::to_string(bytes) + " bytes are not whole records of " +
                   std::to_string(source.stride) + " bytes (format '" + format + "')");
    }
}

// A Buffer as given, or a NumPy array uploaded into a new one (which the vertex array keeps).
std::shared_ptr<renderer::GpuBuffer> BufferOf(py::handle data, VertexSource const& source, std::string const& format) {
    // A Buffer is used as given, without CheckArrayFits.
    if (py::isinstance<renderer::GpuBuffer>(data)) return data.cast<std::shared_ptr<renderer::GpuBuffer>>();
    if (!py::isinstance<py::array>(data)) {
        throw py::type_error("vertex_array: the data for format '" + format +
                             "' must be a Buffer or a NumPy array, got " +
                             py::str(py::type::handle_of(data).attr("__name__")).cast<std::string>());
    }
    CheckArrayFits(py::reinterpret_borrow<py::array>(data), source, format);
    // renderer_draw.Buffer is looked up at call time and uploads the checked array.
    return py::module_::import("renderer_draw").attr("Buffer")(data).cast<std::shared_ptr<renderer::GpuBuffer>>();
}

// One entry of the content: (buffer or array, format, input names ...).
void LinkEntry(renderer::VertexArray& array, renderer::Program const& program, py::handle entry, std::size_t index) {
    // Lists are accepted as well as tuples. index only numbers the entry in messages.
    if (!py::isinstance<py::tuple>(entry) && !py::isinstance<py::list>(entry)) {
        throw py::type_error("vertex_array: content[" + std::to_string(index) +
                             "] must be a tuple (buffer or array, format, input names ...), got " +
                             py::str(py::type::handle_of(entry).attr("__name__")).cast<std::string>());
    }
    const auto items = py::reinterpret_borrow<py::sequence>(entry);
    if (items.size() < 3) {
        RefuseMesh("content[" + std::to_string(index) +
                   "] must hold a buffer or array, a format and at least one input name, got " +
                   std::to_string(items.size()) + " items");
    }
    if (!py::isinstance<py::str>(items[1])) {
        throw py::type_error("vertex_array: content[" + std::to_string(index) + "]'s format must be a str");
    }
    const std::string format = items[1].cast<std::string>();
    std::vector<std::string> names;
    for (std::size_t i = 2; i < items.size(); ++i) {
        if (!py::isinstance<py::str>(items[i])) {
            throw py::type_error("vertex_array: content[" + std::to_string(index) + "]'s input names must be str");
        }
        names.push_back(items[i].cast<std::string>());
    }
    // The format and names become a VertexSource before the data is examined, so the array check
    // can use its stride and fields.
    const VertexSource source = renderer::ParseVertexFormat("vertex_array", format, names);
    array.LinkBuffer(BufferOf(items[0], source, format), program, source, "vertex_array");
}

// A unique holder: rb.VertexArray is bound with pybind11's default one.
std::unique_ptr<renderer::VertexArray> MakeVertexArray(renderer::Program const& program, py::iterable content,
                                                       py::handle index_buffer) {
    // Entries are linked in content order. A failing entry throws, and the unique_ptr frees the
    // partly linked array.
    auto array = std::make_unique<renderer::VertexArray>();
    std::size_t index = 0;
    for (auto entry : content) LinkEntry(*array, program, entry, index++);
    if (!index_buffer.is_none()) {
        py::object indices = py::reinterpret_borrow<py::object>(index_buffer);
        // Anything that is not already an IndexBuffer is passed to renderer_draw.IndexBuffer to be
        // converted.
        if (!py::isinstance<renderer::IndexBuffer>(indices)) {
            indices = py::module_::import("renderer_draw").attr("IndexBuffer")(indices);
        }
        array->SetIndexBuffer(indices.cast<std::shared_ptr<renderer::IndexBuffer>>());
    }
    return array;
}

}  // namespace

void BindVertexSources(py::module_& m) {
    m.def("vertex_array", &MakeVertexArray, py::arg("program"), py::arg("content"),
          py::arg("index_buffer") = py::none());
    // Everything after layout is keyword-only. stride None means the layout's itemsize, and
    // divisor 0 means per vertex.
    m.def("link_buffer", &LinkBuffer, py::arg("vertex_array"), py::arg("buffer"), py::arg("program"), py::arg("layout"),
          py::kw_only(), py::arg("offset") = 0, py::arg("stride") = py::none(), py::arg("divisor") = 0,
          py::arg("normalized") = false, py::arg("allow_missing") = false);
}

}  // namespace draw

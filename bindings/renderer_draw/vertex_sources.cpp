// link_buffer: vertex data in a Buffer, described by a NumPy structured dtype
// (field names are the program's input names, field offsets and itemsize the
// record layout), read without a cast.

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
#include "renderer/gl/vertex_source.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::VertexField;
using renderer::VertexSource;

std::string Text(py::handle value) { return py::str(value).cast<std::string>(); }

[[noreturn]] void Refuse(std::string const& why) { throw py::value_error("link_buffer: " + why); }

// The fields `normalized` names: True for every field, False for none, or names.
std::set<std::string> NormalizedNames(py::handle normalized, std::vector<std::string> const& names) {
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
    if (auto scalar = FindScalarOfDtype(base)) {
        field.component = *scalar;
    } else {
        field.unsupported = Text(base);
    }
    return field;
}

VertexSource SourceOf(py::handle layout, long long offset, std::optional<long long> stride, long long divisor,
                      py::handle normalized, bool allow_missing) {
    const py::dtype dtype = py::dtype::from_args(py::reinterpret_borrow<py::object>(layout));
    if (dtype.attr("names").is_none()) {
        Refuse(
            "layout must be a structured dtype whose field names are the program's input names, such as "
            "[('position', 'f4', 3), ('model', 'f4', (4, 4))]; got " +
            Text(dtype));
    }
    if (offset < 0) Refuse("offset must not be negative, got " + std::to_string(offset));
    if (divisor < 0 || divisor > 0xFFFFFFFFll) {
        Refuse("divisor must be 0 (per vertex) or a positive count of instances per record, got " +
               std::to_string(divisor));
    }
    const long long record = stride.value_or(dtype.itemsize());
    if (record < 1) Refuse("stride must be at least 1 byte, got " + std::to_string(record));
    std::vector<std::string> names;
    for (auto name : dtype.attr("names")) names.push_back(name.cast<std::string>());
    const std::set<std::string> chosen = NormalizedNames(normalized, names);
    VertexSource source;
    const py::dict fields = dtype.attr("fields");
    for (auto const& name : names) {
        source.fields.push_back(FieldOf(name, fields[py::str(name)].cast<py::tuple>(), chosen.count(name) != 0));
    }
    source.offset = static_cast<std::uint64_t>(offset);
    source.stride = static_cast<std::uint64_t>(record);
    source.divisor = static_cast<std::uint32_t>(divisor);
    source.allow_missing = allow_missing;
    return source;
}

void LinkBuffer(renderer::VertexArray& array, std::shared_ptr<renderer::GpuBuffer> buffer,
                renderer::Program const& program, py::handle layout, long long offset, std::optional<long long> stride,
                long long divisor, py::handle normalized, bool allow_missing) {
    array.LinkBuffer(std::move(buffer), program, SourceOf(layout, offset, stride, divisor, normalized, allow_missing));
}

}  // namespace

void BindVertexSources(py::module_& m) {
    m.def("link_buffer", &LinkBuffer, py::arg("vertex_array"), py::arg("buffer"), py::arg("program"), py::arg("layout"),
          py::kw_only(), py::arg("offset") = 0, py::arg("stride") = py::none(), py::arg("divisor") = 0,
          py::arg("normalized") = false, py::arg("allow_missing") = false);
}

}  // namespace draw

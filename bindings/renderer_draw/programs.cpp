// Attribute linking by name, and the driver's compile and link logs.

#include <pybind11/pybind11.h>

#include "draw_areas.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/shader.hpp"
#include "renderer/gl/vertex_array.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace draw {

void BindPrograms(py::module_& m) {
    using renderer::Program;
    using renderer::Shader;
    using renderer::VertexArray;
    // allow_missing is keyword-only and defaults to False. It goes straight to LinkAttributes,
    // which does the name matching against the program.
    m.def(
        "link_attributes",
        [](VertexArray& array, Program const& program, bool allow_missing) {
            array.LinkAttributes(program, allow_missing);
        },
        py::arg("vertex_array"), py::arg("program"), py::kw_only(), py::arg("allow_missing") = false);
    // The two info_log overloads share one Python name and one argument name. pybind11 tries the
    // Program overload and then the Shader one, so info_log(x) takes either. The driver's log is
    // returned decoded as UTF-8 text.
    m.def(
        "info_log", [](Program const& program) { return bindings::DecodeUtf8(program.GetInfoLog()); },
        py::arg("shader_or_program"));
    m.def(
        "info_log", [](Shader const& shader) { return bindings::DecodeUtf8(shader.GetInfoLog()); },
        py::arg("shader_or_program"));
}

}  // namespace draw

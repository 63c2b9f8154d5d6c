/*
 * Exposes the renderer's shaders and programs to Python: the ShaderType codes, a Shader class with
 * read-only properties and a text form, and a Program class whose uniform setters take NumPy
 * arrays. Vector and matrix setters go through free functions that convert the array to a
 * fixed-size math value before the renderer is called. Once pybind11 has registered the methods,
 * the per-frame ones are rerouted through a fast-call path. BindShaders is the only entry point
 * and registers the three parts in order.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>

#include "bind.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/shader.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_convert.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// Each {} is filled by py::str.format in argument order, so these placeholders and the arguments
// passed in ShaderRepr and ProgramRepr must stay in step.
constexpr const char* kShaderTemplate = "Shader(name={}, type={}, opengl_id={}, compiled={})";
constexpr const char* kProgramTemplate = "Program(name={}, opengl_id={}, linked={}, num_shaders={})";

// The name and the type's text pass through DecodeUtf8 before formatting; the OpenGL id and the
// compiled flag go in as a number and a bool.
py::str ShaderRepr(renderer::Shader const& shader) {
    return py::str(kShaderTemplate)
        .format(DecodeUtf8(shader.GetName()), DecodeUtf8(renderer::ToString(shader.GetType())), shader.GetOpenGLId(),
                shader.IsCompiled());
}

py::str ProgramRepr(renderer::Program const& program) {
    return py::str(kProgramTemplate)
        .format(DecodeUtf8(program.GetName()), program.GetOpenGLId(), program.IsLinked(), program.GetNumShaders());
}

void BindShaderType(py::module_& m) {
    using renderer::eShaderType;
    BindNamedCodes(m, "ShaderType", renderer::EnumNames<renderer::eShaderType>::kNamed);
}

void BindShaderClass(py::module_& m) {
    using renderer::Shader;
    // Held by std::shared_ptr, so a Shader passed between Python and C++ shares one owner count.
    py::class_<Shader, std::shared_ptr<Shader>>(m, "Shader")
        .def(py::init<char const*, renderer::eShaderType const&, char const*>())
        .def_property_readonly("name", [](Shader const& shader) { return DecodeUtf8(shader.GetName()); })
        .def_property_readonly("type", &Shader::GetType)
        .def_property_readonly("source", [](Shader const& shader) { return DecodeUtf8(shader.GetSource()); })
        .def_property_readonly("opengl_id", &Shader::GetOpenGLId)
        .def_property_readonly("compiled", &Shader::IsCompiled)
        .def("__repr__", &ShaderRepr);
}

// The array is converted before the renderer is called, so a bad one changes nothing.
void SetVec2(renderer::Program& program, char const* name, FloatArray const& array) {
    program.SetVec2(name, nparray_to_vector<2>(array));
}

void SetVec3(renderer::Program& program, char const* name, FloatArray const& array) {
    program.SetVec3(name, nparray_to_vector<3>(array));
}

void SetVec4(renderer::Program& program, char const* name, FloatArray const& array) {
    program.SetVec4(name, nparray_to_vector<4>(array));
}

void SetMat4(renderer::Program& program, char const* name, FloatArray const& array) {
    program.SetMat4(name, nparray_to_matrix(array));
}

void BindProgramClass(py::module_& m) {
    using renderer::Program;
    // The class object is kept so that the fast paths below can be installed on it after every def
    // has registered its name.
    auto program_class =
        py::class_<Program, std::shared_ptr<Program>>(m, "Program")
            .def(py::init<char const*, char const*, char const*>())
            .def("Bind", &Program::Bind)
            .def("Unbind", &Program::Unbind)
            .def("SetInt", &Program::SetInt)
            .def("SetFloat", &Program::SetFloat)
            .def("SetVec2", &SetVec2)
            .def("SetVec3", &SetVec3)
            .def("SetVec4", &SetVec4)
            .def("SetMat4", &SetMat4)
            .def_property_readonly("name", [](Program const& program) { return DecodeUtf8(program.GetName()); })
            .def_property_readonly("opengl_id", &Program::GetOpenGLId)
            .def_property_readonly("linked", &Program::IsLinked)
            .def_property_readonly("num_shaders", &Program::GetNumShaders)
            .def("__repr__", &ProgramRepr);

    // The per-frame calls.
    UseFastPath<&Program::Bind>(program_class, "Bind");
    UseFastPath<&Program::Unbind>(program_class, "Unbind");
    UseFastPath<&Program::SetInt>(program_class, "SetInt");
    UseFastPath<&Program::SetFloat>(program_class, "SetFloat");
    // The vector and matrix setters get fast paths through the free wrappers, so the array
    // conversion also runs on the fast path.
    UseFastPath<&SetVec2>(program_class, "SetVec2");
    UseFastPath<&SetVec3>(program_class, "SetVec3");
    UseFastPath<&SetVec4>(program_class, "SetVec4");
    UseFastPath<&SetMat4>(program_class, "SetMat4");
}

}  // namespace

// ShaderType is bound first because the Shader constructor takes an eShaderType and its signature
// names it; Program's constructor takes only strings.
void BindShaders(py::module_& m) {
    BindShaderType(m);
    BindShaderClass(m);
    BindProgramClass(m);
}

}  // namespace bindings

// Primitive and draw(): the per-object call of every frame.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>

#include "draw_areas.hpp"
#include "renderer/gl/draw.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/program_blocks.hpp"
#include "renderer/gl/vertex_array.hpp"
#include "support/fast_method.hpp"
#include "support/named_codes.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::DrawCall;
using renderer::ePrimitive;
using renderer::VertexArray;

void Draw(VertexArray const& array, ePrimitive primitive, std::optional<long long> count, long long first,
          long long instances) {
    renderer::CheckBoundBlocksIfUsed("draw");  // blocks bound through the library hold their buffers
    renderer::Draw(array, DrawCall{primitive, count, first, instances});
}

// The arguments after the vertex array, in order, as the fast path reads them.
constexpr char const* kOptionNames[] = {"primitive", "count", "first", "instances"};
constexpr Py_ssize_t kOptionCount = 4;

bool ReadInteger(PyObject* object, long long& out) {
    if (!PyLong_CheckExact(object)) return false;
    int overflow = 0;
    out = PyLong_AsLongLongAndOverflow(object, &overflow);
    return overflow == 0 && !(out == -1 && PyErr_Occurred());
}

bool ReadOption(Py_ssize_t index, PyObject* object, DrawCall& call) {
    switch (index) {
        case 0:
            if (auto* primitive = bindings::fast::ExactInstance<ePrimitive>(object)) {
                call.primitive = *primitive;
                return true;
            }
            return false;
        case 1:
            if (object == Py_None) return true;
            call.count.emplace();
            return ReadInteger(object, *call.count);
        case 2:
            return ReadInteger(object, call.first);
        default:
            return ReadInteger(object, call.instances);
    }
}

Py_ssize_t OptionIndex(PyObject* name) {
    for (Py_ssize_t i = 0; i < kOptionCount; ++i) {
        if (PyUnicode_CompareWithASCIIString(name, kOptionNames[i]) == 0) return i;
    }
    return -1;
}

// Gathers the options given by position or keyword; false for anything
// pybind11 should see (unknown or repeated keywords, values to convert).
bool ReadOptions(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, DrawCall& call) {
    PyObject* options[kOptionCount] = {};
    for (Py_ssize_t i = 1; i < nargs; ++i) options[i - 1] = args[i];
    const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        const Py_ssize_t index = OptionIndex(PyTuple_GET_ITEM(kwnames, k));
        if (index < 0 || options[index] != nullptr) return false;
        options[index] = args[nargs + k];
    }
    for (Py_ssize_t i = 0; i < kOptionCount; ++i) {
        if (options[i] != nullptr && !ReadOption(i, options[i], call)) return false;
    }
    return true;
}

// draw() without pybind11's dispatch when the vertex array is exactly a
// VertexArray and the options are plain values; pybind11 takes the rest.
PyObject* FastDraw(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    if (nargs >= 1 && nargs <= 1 + kOptionCount) {
        if (auto* array = bindings::fast::ExactInstance<VertexArray>(args[0])) {
            DrawCall call;
            if (ReadOptions(args, nargs, kwnames, call)) {
                return bindings::fast::ResultOrError([&] {
                    renderer::CheckBoundBlocksIfUsed("draw");
                    renderer::Draw(*array, call);
                    return py::none();
                });
            }
            PyErr_Clear();
        }
    }
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

}  // namespace

void BindDrawCalls(py::module_& m) {
    bindings::BindNamedCodes(m, "Primitive", renderer::EnumNames<renderer::ePrimitive>::kNamed);

    m.def("draw", &Draw, py::arg("vertex_array"), py::arg("primitive") = ePrimitive::TRIANGLES,
          py::arg("count") = py::none(), py::arg("first") = 0, py::arg("instances") = 1);
    bindings::InstallFastMethod(m, "draw", &FastDraw);
}

}  // namespace draw

// Run-time docstrings from the table shipped with the packages.
//
// `_renderer_docs.runtime_docstrings(module, name)` returns (target, text) pairs:
// a pybind11 function (module function, or the function inside a method,
// static method or fast method), a class or a property. Properties take
// `__doc__` as any Python object does, classes in their own dict. A built-in function's
// `__doc__` is read from its PyMethodDef's ml_doc, which Python offers no way
// to set; pybind11 2.13 (pinned in support/pybind11_pin.hpp) allocates that
// text with strdup when it builds the function and frees it with std::free
// when the function record is destroyed, so a strdup'd replacement is freed
// the same way.

#include <pybind11/pybind11.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "support/docstrings.hpp"
#include "support/pybind11_pin.hpp"

namespace py = pybind11;

namespace pybind_support {

namespace {

bool IsPybindFunction(py::handle target) {
    if (!PyCFunction_Check(target.ptr())) return false;
    py::handle self = PyCFunction_GET_SELF(target.ptr());
    return self && py::isinstance<py::capsule>(self) &&
           py::detail::is_function_record_capsule(py::reinterpret_borrow<py::capsule>(self));
}

void SetFunctionDoc(py::handle function, std::string const& text) {
    PyMethodDef* definition = reinterpret_cast<PyCFunctionObject*>(function.ptr())->m_ml;
    char* replacement = strdup(text.c_str());
    if (replacement == nullptr) throw std::bad_alloc();
    std::free(const_cast<char*>(definition->ml_doc));
    definition->ml_doc = replacement;
}

// A class's docstring goes into its own dict: an enumeration's `__doc__` is
// a read-only static property there (pybind11 lists the members in it),
// which the replacement takes the place of.
void SetClassDoc(py::handle cls, std::string const& text) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (PyDict_SetItemString(type->tp_dict, "__doc__", py::str(text).ptr()) != 0) throw py::error_already_set();
    PyType_Modified(type);
}

void SetDoc(py::handle target, std::string const& text) {
    if (IsPybindFunction(target)) {
        SetFunctionDoc(target, text);
    } else if (PyType_Check(target.ptr())) {
        SetClassDoc(target, text);
    } else if (PyCFunction_Check(target.ptr())) {
        // A built-in function pybind11 did not make owns its text statically.
        throw py::type_error("docstring table: cannot set the docstring of the built-in function " +
                             std::string(py::repr(target)));
    } else {
        py::setattr(target, "__doc__", py::str(text));
    }
}

}  // namespace

void ApplyDocstrings(py::module_& m, const char* documented_name) {
    py::object tables = py::module_::import("_renderer_docs");
    for (py::handle entry : tables.attr("runtime_docstrings")(m, documented_name)) {
        auto pair = py::reinterpret_borrow<py::tuple>(entry);
        SetDoc(pair[0], pair[1].cast<std::string>());
    }
}

}  // namespace pybind_support

// Keeps Python code from making an object whose C++ value was never built.
//
// `Window.__new__(Window)` alone returns an instance whose __init__ never ran;
// pybind11 hands its methods raw, unconstructed memory, so the first method
// call reads garbage or crashes. `Window(...)` is unaffected by what follows:
// the type's tp_new slot builds instances, not the __new__ attribute.

#include <pybind11/pybind11.h>

#include <string>

#include "bind.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

py::object GuardedNew(py::handle bound_class, py::args const& args) {
    const std::string name = py::str(bound_class.attr("__name__"));
    PyObject* requested = args.empty() ? nullptr : PyTuple_GET_ITEM(args.ptr(), 0);
    if (requested == nullptr || !PyType_Check(requested) ||
        !PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(requested),
                          reinterpret_cast<PyTypeObject*>(bound_class.ptr()))) {
        throw py::type_error(name + ".__new__(X): X must be " + name + " or a subclass of it");
    }
    if (requested == bound_class.ptr()) {
        throw py::type_error(name + " cannot be made by __new__ alone: call " + name + "(...) instead");
    }
    // A Python subclass: its instances are made as before, and pybind11
    // checks that its __init__ runs the base __init__.
    auto* subclass = reinterpret_cast<PyTypeObject*>(requested);
    return py::reinterpret_steal<py::object>(py::detail::pybind11_object_new(subclass, nullptr, nullptr));
}

bool IsBoundClass(py::handle value) {
    return PyType_Check(value.ptr()) &&
           py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(value.ptr())) != nullptr;
}

}  // namespace

void GuardBareNew(py::module_& m) {
    for (auto item : py::reinterpret_borrow<py::dict>(m.attr("__dict__"))) {
        py::handle cls = item.second;
        // Pickling remakes objects through __new__ and then __setstate__: types
        // that support it (the enumerations) keep theirs.
        if (!IsBoundClass(cls) || py::hasattr(cls, "__setstate__")) continue;
        py::cpp_function guarded([cls](py::args const& args, py::kwargs const&) { return GuardedNew(cls, args); });
        py::object as_static = py::reinterpret_steal<py::object>(PyStaticMethod_New(guarded.ptr()));
        if (!as_static) throw py::error_already_set();
        auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
        // Written into the dict directly, so the tp_new slot stays pybind11's.
        if (PyDict_SetItemString(type->tp_dict, "__new__", as_static.ptr()) != 0) throw py::error_already_set();
        PyType_Modified(type);
    }
}

}  // namespace bindings

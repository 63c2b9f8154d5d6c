// Two holes in pybind11's defaults that let Python code run a method on an
// object that is not there, closed once for every class after registration.
//
// - `Window.__new__(Window)` alone returns an instance whose __init__ never
//   ran; pybind11 hands its methods raw, unconstructed memory.
// - A method bound straight from a member function (`&Window::Begin`) takes
//   `self` as a pointer, and pybind11 converts None to a null pointer there:
//   `Window.Begin(None)` or `Program.opengl_id.fget(None)` would call through
//   null. pybind11 refuses None for `self` only when a method names its
//   arguments, by recording `self` as an argument that takes no None; the same
//   record is added here to the methods that name none.
//
// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp): the
// `detail::function_record` in the capsule that is the `self` of every bound
// function (`detail::is_function_record_capsule`), its `next` chain of
// overloads and its `args` list, and `detail::pybind11_object_new` for the
// instances of Python subclasses. pybind11 3 changed that capsule: there the
// records would no longer be found and nothing would be guarded.

#include <pybind11/pybind11.h>

#include <cstring>
#include <string>

#include "support/class_guards.hpp"
#include "support/pybind11_pin.hpp"

namespace py = pybind11;

namespace pybind_support {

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

// Protocols 2 and up pickle an enumeration member as a call of its class with
// the integer value, never as a bare __new__ and __setstate__ (which the guard
// refuses); protocols 0 and 1 go to object's own, which refuses them.
void PickleThroughConstructor(py::handle cls) {
    py::cpp_function reduce(
        [](py::handle self, int protocol) -> py::object {
            if (protocol < 2) {
                return py::module_::import("builtins").attr("object").attr("__reduce_ex__")(self, protocol);
            }
            return py::make_tuple(py::handle(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()))),
                                  py::make_tuple(py::int_(py::reinterpret_borrow<py::object>(self))));
        },
        py::name("__reduce_ex__"), py::is_method(cls), py::arg("protocol"));
    py::setattr(cls, "__reduce_ex__", reduce);
}

// `Window(...)` builds instances through the tp_new slot, not the __new__
// attribute, so only the bare call is refused.
void RefuseBareNew(py::handle cls) {
    // Pickling remakes an object through __new__ and then __setstate__:
    // such classes keep theirs, except the enumerations, which pickle through
    // their constructor instead, so that their bare __new__ is refused too.
    if (py::hasattr(cls, "__setstate__")) {
        if (!py::hasattr(cls, "__members__")) return;
        PickleThroughConstructor(cls);
    }
    py::cpp_function guarded([cls](py::args const& args, py::kwargs const&) { return GuardedNew(cls, args); });
    py::object as_static = py::reinterpret_steal<py::object>(PyStaticMethod_New(guarded.ptr()));
    if (!as_static) throw py::error_already_set();
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // Written into the dict directly, so the tp_new slot stays pybind11's.
    if (PyDict_SetItemString(type->tp_dict, "__new__", as_static.ptr()) != 0) throw py::error_already_set();
    PyType_Modified(type);
}

py::detail::function_record* FunctionRecord(py::handle callable) {
    py::handle function = py::detail::get_function(callable);
    if (!function || !PyCFunction_Check(function.ptr())) return nullptr;
    py::handle self = PyCFunction_GET_SELF(function.ptr());
    if (!self || !py::isinstance<py::capsule>(self)) return nullptr;
    auto capsule = py::reinterpret_borrow<py::capsule>(self);
    if (!py::detail::is_function_record_capsule(capsule)) return nullptr;
    return capsule.get_pointer<py::detail::function_record>();
}

void RefuseNoneSelf(py::handle callable) {
    for (auto* record = FunctionRecord(callable); record != nullptr; record = record->next) {
        if (record->is_method && !record->is_constructor && record->args.empty()) {
            // pybind11 frees argument names with free() along with the record.
            record->args.emplace_back(strdup("self"), nullptr, py::handle(), /*convert=*/true, /*none=*/false);
        }
    }
}

void RefuseNoneSelfInMethods(py::handle cls) {
    // The type's own dict (`__dict__` is a read-only proxy of it).
    py::handle members = reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_dict;
    for (auto item : py::reinterpret_borrow<py::dict>(members)) {
        py::handle member = item.second;
        if (PyObject_TypeCheck(member.ptr(), &PyProperty_Type)) {
            RefuseNoneSelf(member.attr("fget"));
            RefuseNoneSelf(member.attr("fset"));
        } else if (py::hasattr(member, "__wrapped__")) {
            RefuseNoneSelf(member.attr("__wrapped__"));  // a fast method: guard the function it falls back to
        } else {
            RefuseNoneSelf(member);
        }
    }
}

}  // namespace

void GuardClasses(py::module_& m) {
    for (auto item : py::reinterpret_borrow<py::dict>(m.attr("__dict__"))) {
        py::handle cls = item.second;
        if (!IsBoundClass(cls)) continue;
        RefuseNoneSelfInMethods(cls);
        RefuseBareNew(cls);
    }
}

}  // namespace pybind_support

#pragma once

// Shared by both extension modules: each installs the guard when it loads.
//
// Relies on pybind11 2.13 internals (pinned in bindings/pybind11_pin.hpp):
// `detail::get_internals().instance_base`, the one base type of every bound
// class that both modules share through the internals ABI, and
// `detail::all_type_info` to tell a bound class from that bare base.

#include <pybind11/pybind11.h>

#include <exception>

#include "pybind11_pin.hpp"

namespace pybind_support {

namespace detail {

inline newfunc& WrappedInstanceNew() {
    static newfunc original = nullptr;
    return original;
}

// pybind11's common base type throws a C++ exception out of its tp_new when
// asked for an instance that belongs to no bound class, which aborts the
// process; pickle protocols 0 and 1 ask for exactly that (copyreg calls the
// base with the object). Such a request raises TypeError instead.
inline PyObject* NewBoundInstance(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    try {
        if (pybind11::detail::all_type_info(type).empty()) {
            PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: the type belongs to no bound class",
                         type->tp_name);
            return nullptr;
        }
        return WrappedInstanceNew()(type, args, kwargs);
    } catch (pybind11::error_already_set& error) {
        error.restore();
    } catch (std::exception const& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
    }
    return nullptr;
}

}  // namespace detail

// When both modules load, the second wraps the first's guard: harmless, the
// check runs twice only when a bound object is constructed from Python.
inline void GuardInstanceBase() {
    auto* base = reinterpret_cast<PyTypeObject*>(pybind11::detail::get_internals().instance_base);
    if (base->tp_new == &detail::NewBoundInstance) return;
    detail::WrappedInstanceNew() = base->tp_new;
    base->tp_new = &detail::NewBoundInstance;
    PyType_Modified(base);
}

}  // namespace pybind_support

// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp):
// `detail::get_internals().instance_base`, the one base type of every bound
// class that the extensions share through the internals ABI, and
// `detail::all_type_info` to tell a bound class from that bare base.

#include "support/instance_base_guard.hpp"

#include <pybind11/pybind11.h>

#include <exception>

#include "support/pybind11_pin.hpp"

namespace pybind_support {

namespace {

// The extensions share pybind11's internals, not this library's statics (each
// extension links its own copy): the installed guard is recorded there.
constexpr char kGuardKey[] = "renderer.instance_base_guard";

newfunc g_wrapped_new = nullptr;

PyObject* NewBoundInstance(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    try {
        if (pybind11::detail::all_type_info(type).empty()) {
            PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: the type belongs to no bound class",
                         type->tp_name);
            return nullptr;
        }
        return g_wrapped_new(type, args, kwargs);
    } catch (pybind11::error_already_set& error) {
        error.restore();
    } catch (std::exception const& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
    }
    return nullptr;
}

}  // namespace

void GuardInstanceBase() {
    if (pybind11::get_shared_data(kGuardKey) != nullptr) return;
    auto* base = reinterpret_cast<PyTypeObject*>(pybind11::detail::get_internals().instance_base);
    g_wrapped_new = base->tp_new;
    base->tp_new = &NewBoundInstance;
    PyType_Modified(base);
    pybind11::set_shared_data(kGuardKey, reinterpret_cast<void*>(&NewBoundInstance));
}

}  // namespace pybind_support

#pragma once

// The C++ object behind a pybind11 instance, reached without pybind11's
// dispatcher: for the fast methods and for a class's own garbage-collector
// slots.
//
// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp):
// `detail::get_type_info` for the bound Python type, and the layout of
// `detail::instance` (simple_layout, simple_holder_constructed,
// simple_value_holder, get_value_and_holder) to reach the C++ object.

#include <pybind11/pybind11.h>

#include <memory>
#include <typeinfo>

#include "support/pybind11_pin.hpp"

namespace bindings {

// The Python type pybind11 registered for T (looked up once; only called
// after the class is bound).
template <typename T>
PyTypeObject* BoundType() {
    static PyTypeObject* const type = pybind11::detail::get_type_info(typeid(T))->type;
    return type;
}

// The C++ object behind `object` when it is an initialised instance of
// exactly T's bound class, else null.
template <typename T>
T* ExactInstance(PyObject* object) {
    if (Py_TYPE(object) != BoundType<T>()) return nullptr;
    auto* instance = reinterpret_cast<pybind11::detail::instance*>(object);
    if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
    return static_cast<T*>(instance->simple_value_holder[0]);
}

// The shared_ptr holding the C++ object of `object` when it is an initialised
// instance of exactly T's bound class, else null. Only for classes bound with
// a std::shared_ptr<T> holder: pybind11 keeps the holder in the slot after
// the value pointer.
template <typename T>
std::shared_ptr<T> const* ExactSharedHolder(PyObject* object) {
    if (ExactInstance<T>(object) == nullptr) return nullptr;
    auto* instance = reinterpret_cast<pybind11::detail::instance*>(object);
    return reinterpret_cast<std::shared_ptr<T> const*>(&instance->simple_value_holder[1]);
}

// The C++ object behind `self`, an instance of T's bound class or of a
// subclass, or null before __init__ has made it.
template <typename T>
T* InitialisedInstance(PyObject* self) {
    static pybind11::detail::type_info* const info = pybind11::detail::get_type_info(typeid(T));
    auto* instance = reinterpret_cast<pybind11::detail::instance*>(self);
    auto holder = instance->get_value_and_holder(info, /*throw_if_missing=*/false);
    if (!holder || !holder.holder_constructed()) return nullptr;
    return holder.template value_ptr<T>();
}

}  // namespace bindings

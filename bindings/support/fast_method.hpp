#pragma once

// Methods whose common case skips pybind11's dispatcher.
//
// Relies on pybind11 2.13 internals (pinned in support/pybind11_pin.hpp):
// `detail::try_translate_exceptions`, so that errors leave as pybind11's own
// translation would raise them (the instance access is in
// support/instance_access.hpp).
//
// pybind11 turns every call into an argument tuple, a function_call record
// with two vectors and a type-registry lookup per bound argument: on the
// per-frame paths (uniform setters) that costs more than the work itself.
// A fast method replaces a method pybind11 has already bound. It is called in
// CPython's vectorcall form and handles the common case on its own: an
// instance of exactly the bound class and arguments that need no conversion
// (str names, Python int and float values, NumPy arrays that are already a
// C-contiguous block of the right element type). It then runs the same body
// the pybind11 method runs, and its errors pass through the same translation.
// Every other call (convertible or wrong arguments, keywords, None, subclass
// instances, objects never initialised) goes to the pybind11 function it
// replaced, so conversions, TypeErrors and messages stay pybind11's own.
// The replacement keeps that function's name and __doc__ (its signature).

#include <pybind11/pybind11.h>
#include <structmember.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "support/instance_access.hpp"
#include "support/numpy_convert.hpp"
#include "support/pybind11_pin.hpp"

namespace bindings {

namespace fast {

namespace py = pybind11;

using bindings::BoundType;
using bindings::ExactInstance;
using bindings::ExactSharedHolder;

// How the fast path reads an argument of type T: Read() returns false for
// anything that needs pybind11's conversion rules.
template <typename T>
struct Argument;

template <>
struct Argument<char const*> {
    static bool Read(PyObject* object, char const*& out) {
        if (!PyUnicode_CheckExact(object)) return false;
        out = PyUnicode_AsUTF8AndSize(object, nullptr);
        if (out == nullptr) PyErr_Clear();  // not encodable: pybind11 refuses it with its TypeError
        return out != nullptr;
    }
};

template <>
struct Argument<int> {
    static bool Read(PyObject* object, int& out) {
        if (!PyLong_CheckExact(object)) return false;
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(object, &overflow);
        if (overflow != 0 || value < INT_MIN || value > INT_MAX) return false;
        out = static_cast<int>(value);
        return true;
    }
};

template <>
struct Argument<float> {
    static bool Read(PyObject* object, float& out) {
        if (!PyFloat_CheckExact(object)) return false;
        out = static_cast<float>(PyFloat_AS_DOUBLE(object));
        return true;
    }
};

template <typename T, int Flags>
struct Argument<ArrayArg<T, Flags>> {
    static bool Read(PyObject* object, ArrayArg<T, Flags>& out) {
        if (!IsDenseArrayOf<T>(object)) return false;
        out = py::reinterpret_borrow<ArrayArg<T, Flags>>(object);
        return true;
    }
};

// The new reference `body` returns, or null with the Python error pybind11
// would raise for what it threw.
template <typename Body>
PyObject* ResultOrError(Body const& body) {
    try {
        return body().release().ptr();
    } catch (py::error_already_set& error) {
        error.restore();
        return nullptr;
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
        throw;
#endif
    } catch (...) {
        py::detail::try_translate_exceptions();
        return nullptr;
    }
}

template <typename Function>
struct Method;

// A method body as a free function taking the instance first ...
template <typename Self, typename... Args>
struct Method<void (*)(Self&, Args...)> {
    using Class = std::remove_const_t<Self>;
    using Values = std::tuple<std::decay_t<Args>...>;
};

// ... or as a member function.
template <typename Self, typename... Args>
struct Method<void (Self::*)(Args...)> {
    using Class = Self;
    using Values = std::tuple<std::decay_t<Args>...>;
};

template <typename Self, typename... Args>
struct Method<void (Self::*)(Args...) const> {
    using Class = Self;
    using Values = std::tuple<std::decay_t<Args>...>;
};

template <typename Values, std::size_t... I>
bool ReadAll(PyObject* const* args, Values& values, std::index_sequence<I...>) {
    return (Argument<std::tuple_element_t<I, Values>>::Read(args[I], std::get<I>(values)) && ...);
}

// The vectorcall entry of a fast method; `fallback` is the pybind11 function.
template <auto Body>
PyObject* Call(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    using Traits = Method<decltype(Body)>;
    using Values = typename Traits::Values;
    constexpr std::size_t kArity = std::tuple_size_v<Values>;
    if (nargs == static_cast<Py_ssize_t>(1 + kArity) && kwnames == nullptr) {
        if (auto* self = ExactInstance<typename Traits::Class>(args[0])) {
            Values values;
            if (ReadAll(args + 1, values, std::make_index_sequence<kArity>{})) {
                return ResultOrError([&] {
                    std::apply([&](auto&... value) { std::invoke(Body, *self, value...); }, values);
                    return py::none();
                });
            }
        }
    }
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

}  // namespace fast

// A fast method's entry: `fallback` is the pybind11 function it replaced,
// to be called with the same arguments for anything off the fast path.
using FastCall = PyObject* (*)(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

namespace fast {

// The Python object of a fast method: a method descriptor, so that
// `obj.Method(...)` calls it with the instance first without making a bound
// method object per call (CPython's method-call path). Looked up on the class
// it is itself, as pybind11's methods are; its name and __doc__ are those of
// the pybind11 function it stands for.
struct MethodObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    FastCall call;
    PyObject* fallback;
};

inline PyObject* MethodVectorcall(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
    auto* method = reinterpret_cast<MethodObject*>(callable);
    return method->call(method->fallback, args, PyVectorcall_NARGS(nargsf), kwnames);
}

inline PyObject* MethodGet(PyObject* self, PyObject* instance, PyObject*) {
    if (instance == nullptr || instance == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, instance);
}

inline int MethodTraverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<MethodObject*>(self)->fallback);
    Py_VISIT(Py_TYPE(self));
    return 0;
}

inline int MethodClear(PyObject* self) {
    Py_CLEAR(reinterpret_cast<MethodObject*>(self)->fallback);
    return 0;
}

inline void MethodDealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    MethodClear(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// __doc__, __name__, __qualname__ and __module__ come from the pybind11 function
// (a module-level fast function belongs to the module that defined it).
inline PyObject* FallbackAttribute(PyObject* self, void* name) {
    return PyObject_GetAttrString(reinterpret_cast<MethodObject*>(self)->fallback, static_cast<char const*>(name));
}

// `__wrapped__`: the pybind11 function, as functools.wraps names it.
inline PyObject* FallbackFunction(PyObject* self, void*) {
    PyObject* fallback = reinterpret_cast<MethodObject*>(self)->fallback;
    Py_INCREF(fallback);
    return fallback;
}

inline PyObject* MethodRepr(PyObject* self) { return PyObject_Repr(reinterpret_cast<MethodObject*>(self)->fallback); }

inline PyTypeObject* MethodType() {
    static PyTypeObject* const type = [] {
        static PyGetSetDef getset[] = {
            {"__doc__", &FallbackAttribute, nullptr, nullptr, const_cast<char*>("__doc__")},
            {"__name__", &FallbackAttribute, nullptr, nullptr, const_cast<char*>("__name__")},
            {"__qualname__", &FallbackAttribute, nullptr, nullptr, const_cast<char*>("__qualname__")},
            {"__module__", &FallbackAttribute, nullptr, nullptr, const_cast<char*>("__module__")},
            {"__wrapped__", &FallbackFunction, nullptr, nullptr, nullptr},
            {nullptr, nullptr, nullptr, nullptr, nullptr}};
        static PyMemberDef members[] = {
            {"__vectorcalloffset__", T_PYSSIZET, static_cast<Py_ssize_t>(offsetof(MethodObject, vectorcall)), READONLY,
             nullptr},
            {nullptr, 0, 0, 0, nullptr}};
        static PyType_Slot slots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&MethodDealloc)},
                                      {Py_tp_traverse, reinterpret_cast<void*>(&MethodTraverse)},
                                      {Py_tp_clear, reinterpret_cast<void*>(&MethodClear)},
                                      {Py_tp_call, reinterpret_cast<void*>(&PyVectorcall_Call)},
                                      {Py_tp_descr_get, reinterpret_cast<void*>(&MethodGet)},
                                      {Py_tp_repr, reinterpret_cast<void*>(&MethodRepr)},
                                      {Py_tp_getset, getset},
                                      {Py_tp_members, members},
                                      {0, nullptr}};
        static PyType_Spec spec = {RENDERER_EXTENSION_NAME ".fast_method", sizeof(MethodObject), 0,
                                   // Made only by InstallFastMethod: one built from Python would be empty.
                                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
                                       Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                   slots};
        PyObject* made = PyType_FromSpec(&spec);
        if (made == nullptr) throw pybind11::error_already_set();
        return reinterpret_cast<PyTypeObject*>(made);  // kept for the process
    }();
    return type;
}

}  // namespace fast

// Replaces the method `name` that pybind11 bound on `cls` with `call`. Call it
// after the class's last def() of that name.
inline void InstallFastMethod(pybind11::handle cls, char const* name, FastCall call) {
    namespace py = pybind11;
    py::object fallback = py::getattr(cls, name);
    auto* method = PyObject_GC_New(fast::MethodObject, fast::MethodType());
    if (method == nullptr) throw py::error_already_set();
    method->vectorcall = &fast::MethodVectorcall;
    method->call = call;
    method->fallback = fallback.release().ptr();
    PyObject_GC_Track(method);
    py::setattr(cls, name, py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(method)));
}

// Replaces the method `name` with a fast method that runs `Body` (a member
// function, or a free function taking the instance first, returning nothing)
// with the same arguments.
template <auto Body>
void UseFastPath(pybind11::handle cls, char const* name) {
    InstallFastMethod(cls, name, &fast::Call<Body>);
}

}  // namespace bindings

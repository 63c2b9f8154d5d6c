#pragma once

// Methods whose common case skips pybind11's dispatcher.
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
// The replacement keeps that function's name, module and __doc__ (its
// signature).

#include <pybind11/pybind11.h>

#include <climits>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "numpy_convert.hpp"

namespace bindings {

namespace fast {

namespace py = pybind11;

// The Python type pybind11 registered for T (looked up once; only called
// after the class is bound).
template <typename T>
PyTypeObject* BoundType() {
    static PyTypeObject* const type = py::detail::get_type_info(typeid(T))->type;
    return type;
}

// The C++ object behind `object` when it is an initialised instance of
// exactly T's bound class, else null.
template <typename T>
T* ExactInstance(PyObject* object) {
    if (Py_TYPE(object) != BoundType<T>()) return nullptr;
    auto* instance = reinterpret_cast<py::detail::instance*>(object);
    if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
    return static_cast<T*>(instance->simple_value_holder[0]);
}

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

// Replaces the method `name` that pybind11 bound on `cls` with `call`. Call it
// after the class's last def() of that name.
inline void InstallFastMethod(pybind11::handle cls, char const* name, FastCall call) {
    namespace py = pybind11;
    // Method definitions must outlive their functions: kept for the process.
    static std::deque<std::string> docs;
    static std::deque<PyMethodDef> definitions;
    py::object fallback = py::getattr(cls, name);
    docs.push_back(py::str(fallback.attr("__doc__")));
    PyMethodDef& definition = definitions.emplace_back();
    definition.ml_name = name;
    definition.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(call));
    definition.ml_flags = METH_FASTCALL | METH_KEYWORDS;
    definition.ml_doc = docs.back().c_str();
    const py::object module = cls.attr("__module__");
    auto function = py::reinterpret_steal<py::object>(PyCFunction_NewEx(&definition, fallback.ptr(), module.ptr()));
    if (!function) throw py::error_already_set();
    auto method = py::reinterpret_steal<py::object>(PyInstanceMethod_New(function.ptr()));
    if (!method) throw py::error_already_set();
    py::setattr(cls, name, method);
}

// Replaces the method `name` with a fast method that runs `Body` (a member
// function, or a free function taking the instance first, returning nothing)
// with the same arguments.
template <auto Body>
void UseFastPath(pybind11::handle cls, char const* name) {
    InstallFastMethod(cls, name, &fast::Call<Body>);
}

}  // namespace bindings

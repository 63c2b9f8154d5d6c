#pragma once

// Python callables registered as a window's event handlers.
//
// pybind11's own std::function wrapper holds its callable where no garbage
// collector can see it, and runs RAII interpreter-lock guards whose
// destructors touch the interpreter: when the interpreter ends a daemon
// thread inside a handler at exit (it unwinds the thread from inside the
// call), those destructors abort the process. Here:
// - the callable is reachable through PythonHandler::Reference, so the
//   Window's tp_traverse/tp_clear can take part in garbage collection;
// - the call uses the C API with no guard objects, so a thread unwound from
//   inside the handler passes through without touching the interpreter;
// - nothing runs and no reference is released once the interpreter is
//   finalizing (the handler is skipped, the reference left to the process's end).
// Handler<Signature> is the argument type of the registration methods; it
// shows in signatures exactly as std::function<Signature> does.

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace bindings {

// Whether the interpreter is finalizing. CPython 3.13 made the check public
// (Py_IsFinalizing) and removed the private _Py_IsFinalizing that 3.11 and
// 3.12 have; a build for any other Python stops here.
#if PY_VERSION_HEX >= 0x030D0000
inline bool InterpreterFinalizing() { return Py_IsFinalizing() != 0; }
inline constexpr char kFinalizingCheck[] = "Py_IsFinalizing (public, CPython 3.13 and later)";
#elif PY_VERSION_HEX >= 0x030B0000
inline bool InterpreterFinalizing() { return _Py_IsFinalizing() != 0; }
inline constexpr char kFinalizingCheck[] = "_Py_IsFinalizing (private, CPython 3.11 and 3.12)";
#else
#error "event handlers need CPython 3.11 or later: see InterpreterFinalizing in python_handler.hpp"
#endif

// True while Python code may run and references may be released.
inline bool InterpreterUsable() { return Py_IsInitialized() && !InterpreterFinalizing(); }

// One registered callable, shared by the copies of its std::function.
class HandlerReference {
public:
    // With the interpreter lock held.
    explicit HandlerReference(PyObject* callable) : m_callable(callable) { Py_INCREF(callable); }
    ~HandlerReference() { Clear(); }

    HandlerReference(const HandlerReference&) = delete;
    HandlerReference& operator=(const HandlerReference&) = delete;

    PyObject* get() const { return m_callable; }

    void Clear() {
        PyObject* callable = std::exchange(m_callable, nullptr);
        if (callable == nullptr || !InterpreterUsable()) return;
        const PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(callable);
        PyGILState_Release(state);
    }

private:
    PyObject* m_callable;
};

namespace handler_detail {

inline PyObject* ToPython(int value) { return PyLong_FromLong(value); }
inline PyObject* ToPython(double value) { return PyFloat_FromDouble(value); }

}  // namespace handler_detail

template <typename... Args>
struct PythonHandler {
    std::shared_ptr<HandlerReference> reference;

    void operator()(Args... args) const {
        if (!InterpreterUsable()) return;
        const PyGILState_STATE state = PyGILState_Ensure();
        PyObject* callable = reference->get();
        if (callable == nullptr) {
            PyGILState_Release(state);
            return;
        }
        PyObject* values[sizeof...(Args) + 1] = {handler_detail::ToPython(args)..., nullptr};
        bool converted = true;
        for (std::size_t i = 0; i < sizeof...(Args); ++i) converted = converted && values[i] != nullptr;
        Py_INCREF(callable);
        PyObject* result = converted ? PyObject_Vectorcall(callable, values, sizeof...(Args), nullptr) : nullptr;
        Py_DECREF(callable);
        for (std::size_t i = 0; i < sizeof...(Args); ++i) Py_XDECREF(values[i]);
        if (result != nullptr) {
            Py_DECREF(result);  // return values are ignored
            PyGILState_Release(state);
            return;
        }
        pybind11::error_already_set error;  // takes the Python error; releases it with the lock taken
        PyGILState_Release(state);
        throw error;
    }
};

template <typename Signature>
struct Handler;

template <typename... Args>
struct Handler<void(Args...)> {
    std::function<void(Args...)> function;

    // The callable behind `function`, when it is one of ours.
    static PyObject* Callable(std::function<void(Args...)> const& function) {
        auto const* handler = function.template target<PythonHandler<Args...>>();
        return handler != nullptr && handler->reference ? handler->reference->get() : nullptr;
    }
};

}  // namespace bindings

namespace pybind11::detail {

template <typename... Args>
struct type_caster<bindings::Handler<void(Args...)>> {
    using Function = std::function<void(Args...)>;
    PYBIND11_TYPE_CASTER(bindings::Handler<void(Args...)>, make_caster<Function>::name);

    // None unregisters; any other callable is kept. As std::function's caster,
    // None is taken only in the converting pass.
    bool load(handle source, bool convert) {
        if (source.is_none()) return convert;
        if (!PyCallable_Check(source.ptr())) return false;
        value.function = bindings::PythonHandler<Args...>{std::make_shared<bindings::HandlerReference>(source.ptr())};
        return true;
    }

    static handle cast(bindings::Handler<void(Args...)> const&, return_value_policy, handle) {
        return none().release();
    }
};

}  // namespace pybind11::detail

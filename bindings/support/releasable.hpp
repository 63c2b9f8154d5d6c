#pragma once

// release() and `with` for a GL object class, one line per class after its
// other members: `bindings::AddRelease(cls)`. T::Release() deletes the GL
// objects now and leaves T refusing every later use with the "can no longer
// be used" error; releasing twice does nothing. A class whose `with` already
// means something (a target's Begin/End, a query's begin/end) keeps it and
// gets release() alone.

#include <pybind11/pybind11.h>

namespace bindings {

template <typename Type, typename... Options>
pybind11::class_<Type, Options...>& AddRelease(pybind11::class_<Type, Options...>& cls) {
    namespace py = pybind11;
    const bool has_with = py::hasattr(cls, "__enter__");
    cls.def("release", [](Type& object) { object.Release(); });
    if (!has_with) {
        cls.def("__enter__", [](py::object const& self) { return self; });
        cls.def(
            "__exit__", [](Type& object, py::handle, py::handle, py::handle) { object.Release(); }, py::arg("exc_type"),
            py::arg("exc_value"), py::arg("traceback"));
    }
    return cls;
}

}  // namespace bindings

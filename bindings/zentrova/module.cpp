// zentrova: the math value types shared by the renderer's Python modules.
// Registered in pybind11's process-wide type registry, so renderer_bindings
// can accept and return them.

#include <pybind11/pybind11.h>

#include <string>

#include "math/vector.hpp"
#include "math/vector_text.hpp"
#include "support/class_guards.hpp"
#include "support/docstrings.hpp"
#include "support/instance_base_guard.hpp"

namespace py = pybind11;

namespace {

// Turns a Python index into a component position, counting negatives from the end: for a Vector3
// (size 3), -1 becomes 2, while -4 becomes -1 and raises IndexError naming the size.
template <typename Vector>
std::size_t CheckedIndex(py::ssize_t index) {
    const auto size = static_cast<py::ssize_t>(Vector::size);
    if (index < 0) index += size;
    if (index < 0 || index >= size) {
        throw py::index_error("vector index out of range (size " + std::to_string(size) + ")");
    }
    return static_cast<std::size_t>(index);
}

// A new tuple of the components as Python floats; it is the pickle state and the sequence __iter__
// walks, so iteration sees a snapshot and ignores later writes to the vector.
template <typename Vector>
py::tuple Components(Vector const& v) {
    py::tuple out(Vector::size);
    for (std::size_t i = 0; i < Vector::size; ++i) out[i] = py::float_(v.data()[i]);
    return out;
}

// Rebuilds a vector from pickle state; a tuple of the wrong length throws std::invalid_argument,
// which pybind11 reports as ValueError, and each item must cast to float.
template <typename Vector>
Vector FromComponents(py::tuple const& state) {
    if (state.size() != Vector::size) {
        throw std::invalid_argument("a vector of " + std::to_string(Vector::size) + " components needs " +
                                    std::to_string(Vector::size) + " values, got " + std::to_string(state.size()));
    }
    Vector v;
    for (std::size_t i = 0; i < Vector::size; ++i) v.data()[i] = state[i].cast<float>();
    return v;
}

// NotImplemented for other types, so Python falls back to identity (and the
// other operand's own comparison) as for any object.
template <typename Vector>
py::object Equals(Vector const& a, py::object const& b) {
    if (!py::isinstance<Vector>(b)) {
        return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(a == b.cast<Vector const&>());
}

template <typename Vector>
py::object NotEquals(Vector const& a, py::object const& b) {
    if (!py::isinstance<Vector>(b)) {
        return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    }
    return py::bool_(a != b.cast<Vector const&>());
}

// What every vector class shares: indexing, length, iteration, equality,
// pickling, the buffer protocol (a writable float32 view) and the text form.
template <typename Vector>
py::class_<Vector> BindVector(py::module_& m, const char* name) {
    py::class_<Vector> cls(m, name, py::buffer_protocol());
    cls.def(py::init<>())
        .def_readwrite("x", &Vector::x)
        .def_readwrite("y", &Vector::y)
        .def("__len__", [](Vector const&) { return Vector::size; })
        .def("__getitem__", [](Vector const& v, py::ssize_t i) { return v.data()[CheckedIndex<Vector>(i)]; })
        .def("__setitem__", [](Vector& v, py::ssize_t i, float value) { v.data()[CheckedIndex<Vector>(i)] = value; })
        .def("__iter__", [](py::object self) { return py::iter(Components(self.cast<Vector const&>())); })
        .def("__eq__", [](Vector const& a, py::object const& b) { return Equals(a, b); })
        .def("__ne__", [](Vector const& a, py::object const& b) { return NotEquals(a, b); })
        .def("__repr__", [](Vector const& v) { return math::ToText(v); })
        .def(py::pickle([](Vector const& v) { return Components(v); },
                        [](py::tuple const& state) { return FromComponents<Vector>(state); }))
        .def_buffer([](Vector& v) {
            // A one-dimensional float32 view of shape (size,) and stride 4 placed directly over
            // the object's own components, so writes through the view change the vector.
            return py::buffer_info(v.data(), sizeof(float), py::format_descriptor<float>::format(), 1,
                                   {static_cast<py::ssize_t>(Vector::size)}, {static_cast<py::ssize_t>(sizeof(float))});
        });
    // Setting __hash__ to None makes vectors unhashable, since they compare by value and can
    // change in place.
    cls.attr("__hash__") = py::none();
    return cls;
}

}  // namespace

PYBIND11_MODULE(zentrova, m) {
    // Runs before any class is bound: per draw/module.cpp, guarding the common instance base after
    // classes exist would give it a tp_new those classes no longer inherit.
    pybind_support::GuardInstanceBase();

    using math::Vector2;
    using math::Vector3;
    using math::Vector4;

    BindVector<Vector2<float>>(m, "Vector2f").def(py::init<float, float>(), py::arg("x"), py::arg("y"));

    BindVector<Vector3<float>>(m, "Vector3f")
        .def(py::init<float, float, float>(), py::arg("x"), py::arg("y"), py::arg("z"))
        .def_readwrite("z", &Vector3<float>::z);

    BindVector<Vector4<float>>(m, "Vector4f")
        .def(py::init<float, float, float, float>(), py::arg("x"), py::arg("y"), py::arg("z"), py::arg("w"))
        .def_readwrite("z", &Vector4<float>::z)
        .def_readwrite("w", &Vector4<float>::w);

    // Comes last so that every class and method defined above exists when the docstrings are
    // applied.
    pybind_support::ApplyDocstrings(m, "zentrova");
}

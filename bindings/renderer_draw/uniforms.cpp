// Uniforms of every GLSL type, typed from the program's own reflection:
// renderer_draw.uniforms(program) (a mapping) and set_uniform.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/typing.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw_areas.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/uniform_type.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_access.hpp"
#include "support/numpy_convert.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::eUniformKind;
using renderer::Program;
using renderer::UniformType;
using Slot = Program::UniformSlot;

// The shape of one element as NumPy writes it: () for scalars, samplers and
// images, (rows,) for vectors, (rows, columns) for matrices.
std::vector<py::ssize_t> ElementShape(UniformType const& type) {
    if (type.IsMatrix()) return {type.rows, type.columns};
    if (type.rows > 1) return {type.rows};
    return {};
}

// Writes a shape in Python tuple syntax, with a one-entry shape keeping its trailing comma: {}
// gives "()", {3} gives "(3,)", {3, 4} gives "(3, 4)".
std::string ShapeText(std::vector<py::ssize_t> const& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + (shape.size() == 1 ? ",)" : ")");
}

// The common head of the value errors: the uniform's name, the program's label and the GLSL type.
std::string Described(Program const& program, char const* name, UniformType const& type) {
    return "uniform '" + std::string(name) + "' of " + program.GetLabel() + " (GLSL type " + type.glsl + ")";
}

// Describes a refused value for an error message. Arrays show their dtype and shape; other sized
// objects except str show their length and the dtype NumPy would read them as, which is left out
// when NumPy cannot read them; everything else, str included, shows its repr.
std::string GivenText(py::handle value) {
    std::string text = py::str(py::type::of(value).attr("__name__"));
    if (py::isinstance<py::array>(value)) {
        auto array = py::reinterpret_borrow<py::array>(value);
        std::vector<py::ssize_t> shape(array.shape(), array.shape() + array.ndim());
        text += " of dtype " + std::string(py::str(array.dtype())) + " and shape " + ShapeText(shape);
    } else if (!py::isinstance<py::str>(value) && py::hasattr(value, "__len__")) {
        text += " of length " + std::to_string(py::len(value));
        if (const auto array = py::array::ensure(value)) {
            text += " (NumPy reads " + std::string(py::str(array.dtype())) + ")";
        }
    } else {
        text += " " + std::string(py::repr(value));
    }
    return text;
}

// Words for what each kind accepts, used only in the message of RefuseValue.
char const* KindWords(eUniformKind kind) {
    switch (kind) {
        case eUniformKind::FLOAT:
        case eUniformKind::DOUBLE:
            return "numbers (ints or floats)";
        case eUniformKind::INT:
            return "integers from -2**31 to 2**31 - 1";
        case eUniformKind::UINT:
            return "integers from 0 to 2**32 - 1";
        case eUniformKind::BOOL:
            return "bools";
        case eUniformKind::SAMPLER:
        case eUniformKind::IMAGE:
            return "a unit (an int from 0)";
        case eUniformKind::OPAQUE:
            break;
    }
    return "no value";
}

// Always throws ValueError naming the accepted shape. For an array slot it also names the stacked
// form: rows 3 with 4 elements gives "of shape (3,), or up to 4 elements as shape (4, 3)".
[[noreturn]] void RefuseValue(Program const& program, char const* name, UniformType const& type, Slot const& slot,
                              py::handle value) {
    const auto shape = ShapeText(ElementShape(type));
    std::string takes = KindWords(type.kind) + std::string(" of shape ") + shape;
    if (slot.array) {
        auto many = ElementShape(type);
        many.insert(many.begin(), slot.elements);
        takes += ", or up to " + std::to_string(slot.elements) + " elements as shape " + ShapeText(many);
    }
    throw py::value_error(Described(program, name, type) + " takes " + takes + ", got " + GivenText(value));
}

// KeyError listing every active uniform, so a misspelt name can be compared by eye; a program with
// no active uniforms says "(it has none)".
[[noreturn]] void UnknownUniform(Program const& program, py::handle key) {
    std::string names;
    for (auto const& uniform : program.GetActiveUniforms()) names += (names.empty() ? "" : ", ") + uniform.name;
    throw py::key_error(program.GetLabel() + " has no active uniform " + std::string(py::repr(key)) +
                        (names.empty() ? " (it has none)" : " (active: " + names + ")"));
}

// The slot `name` stands for, with a type a value fits; KeyError otherwise.
Slot FindSlot(Program& program, char const* name, py::handle key) {
    // A negative location means the name is not an active uniform, which is reported as KeyError.
    const Slot slot = program.FindUniform(name);
    if (slot.location < 0) UnknownUniform(program, key);
    // The name exists here, so a missing or opaque type is a ValueError rather than a KeyError;
    // every caller can dereference slot.type after this returns.
    if (slot.type == nullptr || slot.type->kind == eUniformKind::OPAQUE) {
        throw py::value_error("uniform '" + std::string(name) + "' of " + program.GetLabel() + " (GLSL type " +
                              (slot.type ? slot.type->glsl : "unknown") + ") takes no value from a program uniform");
    }
    return slot;
}

// How many elements `array` holds for the slot: its shape is the element's,
// or (n, element) for n elements of an array; 0 for any other shape.
int ElementCount(py::array const& array, UniformType const& type, Slot const& slot) {
    // For an array slot with element (3,) and 4 elements: shape (3,) gives 1, (2, 3) gives 2, and
    // (5, 3) or (0, 3) give 0. A non-array slot refuses (1, 3).
    const auto element = ElementShape(type);
    const auto rank = static_cast<py::ssize_t>(element.size());
    if (array.ndim() == rank) {
        for (py::ssize_t axis = 0; axis < rank; ++axis) {
            if (array.shape(axis) != element[static_cast<std::size_t>(axis)]) return 0;
        }
        return 1;
    }
    // The stacked form (n, element...) is open only to array slots and needs one more axis than
    // the element.
    if (!slot.array || array.ndim() != rank + 1) return 0;
    for (py::ssize_t axis = 0; axis < rank; ++axis) {
        if (array.shape(axis + 1) != element[static_cast<std::size_t>(axis)]) return 0;
    }
    const py::ssize_t count = array.shape(0);
    return count >= 1 && count <= slot.elements ? static_cast<int>(count) : 0;
}

// NumPy dtype kinds: 'b' bool, 'i' and 'u' integers, 'f' floats. Bool data fits only bool
// uniforms, and integers fit every other kind, float included. Floats fit only float and double,
// and any other kind (complex, object, str) fits nothing.
bool KindFits(char dtype_kind, eUniformKind kind) {
    switch (dtype_kind) {
        case 'b':
            return kind == eUniformKind::BOOL;
        case 'i':
        case 'u':
            return kind != eUniformKind::BOOL;
        case 'f':
            return kind == eUniformKind::FLOAT || kind == eUniformKind::DOUBLE;
        default:
            return false;
    }
}

// Integers must fit the uniform's type: nothing wraps.
bool IntegersFit(py::array const& array, eUniformKind kind) {
    // Runs only for non-float kinds. Empty arrays and bool data pass as they are. The range is
    // INT32_MIN to INT32_MAX for INT, 0 to UINT32_MAX for UINT, and 0 to INT32_MAX for the others,
    // so a sampler given -1 in an int64 array is refused.
    if (array.size() == 0 || array.dtype().kind() == 'b') return true;
    // min and max come back as NumPy scalars and are compared as Python objects, so int64 or
    // uint64 extremes compare without C overflow.
    const py::object low = array.attr("min")(), high = array.attr("max")();
    const auto lowest = kind == eUniformKind::INT ? py::int_(INT32_MIN) : py::int_(0);
    const auto highest = kind == eUniformKind::UINT ? py::int_(UINT32_MAX) : py::int_(INT32_MAX);
    return low >= lowest && high <= highest;
}

template <typename T>
void WriteAs(Program& program, Slot const& slot, py::array const& array, int count) {
    // forcecast converts and C-orders the data into a new array where needed, so int64 input
    // reaches a float uniform as float32.
    const auto values = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!values) throw py::error_already_set();
    // count is the element count from ElementCount, so an array slot is written only up to the
    // elements given.
    program.WriteUniform(slot, values.data(), count);
}

// The general path, reached when AssignDirect declines. Every check runs before any write, so a
// refused value leaves the uniform unchanged.
void AssignConverted(Program& program, char const* name, Slot const& slot, py::handle value) {
    UniformType const& type = *slot.type;
    const py::array array = py::array::ensure(value);  // null for what NumPy cannot read
    // null means NumPy could not read the value at all.
    if (!array || !KindFits(array.dtype().kind(), type.kind)) RefuseValue(program, name, type, slot, value);
    const int count = ElementCount(array, type, slot);
    // Refused before conversion so that no integer wraps: 2**32 for a UINT uniform is refused
    // rather than written as 0.
    if (count == 0 ||
        (type.kind != eUniformKind::FLOAT && type.kind != eUniformKind::DOUBLE && !IntegersFit(array, type.kind))) {
        RefuseValue(program, name, type, slot, value);
    }
    // The default covers INT, BOOL, SAMPLER and IMAGE, all written as int32. Bools go as 0 or 1.
    switch (type.kind) {
        case eUniformKind::FLOAT:
            return WriteAs<float>(program, slot, array, count);
        case eUniformKind::DOUBLE:
            return WriteAs<double>(program, slot, array, count);
        case eUniformKind::UINT:
            return WriteAs<std::uint32_t>(program, slot, array, count);
        default:
            return WriteAs<std::int32_t>(program, slot, array, count);
    }
}

// The common cases without NumPy calls: a float32 array of the element's
// shape (or n elements) for float uniforms, a Python float or int for a
// float, int or sampler scalar.
bool AssignDirect(Program& program, Slot const& slot, PyObject* value) {
    // Returns false to hand the value to AssignConverted, which also produces every error, so this
    // path needs no messages. Dense float32 arrays are taken only for float matrices of exactly
    // (rows, columns) and float vectors of (rows,), written as one element.
    UniformType const& type = *slot.type;
    if (type.kind == eUniformKind::FLOAT && bindings::IsDenseArrayOf<float>(value)) {
        if (type.IsMatrix()) {
            const std::array<int, 2> shape{type.rows, type.columns};
            if (auto const* data = bindings::DataOfShape(value, shape)) {
                program.WriteUniform(slot, data, 1);
                return true;
            }
        } else if (type.rows > 1) {
            const std::array<int, 1> shape{type.rows};
            if (auto const* data = bindings::DataOfShape(value, shape)) {
                program.WriteUniform(slot, data, 1);
                return true;
            }
        }
        return false;
    }
    // From here on, only single-component types are handled.
    if (type.Components() != 1) return false;
    // The exact check leaves subclasses of float, numpy.float64 among them, to the NumPy path.
    if (type.kind == eUniformKind::FLOAT && PyFloat_CheckExact(value)) {
        const auto number = static_cast<float>(PyFloat_AS_DOUBLE(value));
        program.WriteUniform(slot, &number, 1);
        return true;
    }
    // True and False are not exact ints, so they go to AssignConverted, where a bool dtype fits
    // only bool uniforms.
    const bool takes_int =
        type.kind == eUniformKind::INT || type.kind == eUniformKind::SAMPLER || type.kind == eUniformKind::IMAGE;
    if (takes_int && PyLong_CheckExact(value)) {
        int overflow = 0;
        const long number = PyLong_AsLongAndOverflow(value, &overflow);
        // Values outside int32 fall back, and the NumPy path then refuses them through
        // IntegersFit; 2**40 for an int uniform ends in ValueError.
        if (overflow != 0 || number < INT32_MIN || number > INT32_MAX) return false;
        const auto checked = static_cast<std::int32_t>(number);
        program.WriteUniform(slot, &checked, 1);
        return true;
    }
    return false;
}

// Accepts str and its subclasses. The returned UTF-8 buffer is owned by the key object and lives
// as long as it does. A str that cannot be encoded to UTF-8 raises.
char const* NameOf(py::handle key) {
    if (!PyUnicode_Check(key.ptr())) {
        throw py::type_error("uniform names are str, got " + std::string(py::str(py::type::of(key).attr("__name__"))));
    }
    char const* name = PyUnicode_AsUTF8AndSize(key.ptr(), nullptr);
    if (name == nullptr) throw py::error_already_set();
    return name;
}

// The single write path behind u[name] = value, AssignSlot, set_uniform and FastSetUniform. The
// fast path runs first, and the NumPy path either writes or throws.
void Assign(Program& program, py::handle key, py::handle value) {
    char const* name = NameOf(key);
    const Slot slot = FindSlot(program, name, key);
    if (!AssignDirect(program, slot, value.ptr())) AssignConverted(program, name, slot, value);
}

// GL reads bools through the int query; they are shown as bools.
py::dtype ReadDtype(eUniformKind kind) {
    // The default covers INT, BOOL, SAMPLER and IMAGE, read as int32.
    switch (kind) {
        case eUniformKind::FLOAT:
            return py::dtype::of<float>();
        case eUniformKind::DOUBLE:
            return py::dtype::of<double>();
        case eUniformKind::UINT:
            return py::dtype::of<std::uint32_t>();
        default:
            return py::dtype::of<std::int32_t>();
    }
}

// One element as GL holds it, in the element's NumPy shape (matrices row by row).
py::array ElementArray(Program const& program, int location, UniformType const& type) {
    // Zeroed, so any bytes ReadUniform does not write stay 0.
    double storage[16] = {};  // the largest element: a dmat4
    program.ReadUniform(location, type, storage);
    if (type.IsMatrix()) {
        // GL holds matrix data column by column, so it is viewed as (columns, rows) and transposed
        // to (rows, columns). copy makes that transpose a row-major array of its own.
        py::array columns(ReadDtype(type.kind), std::vector<py::ssize_t>{type.columns, type.rows}, storage);
        return columns.attr("T").attr("copy")();
    }
    // A py::array made from a pointer with no base copies the data, so the result does not refer
    // to the stack buffer.
    return py::array(ReadDtype(type.kind), ElementShape(type), storage);
}

// Scalars come back as Python values, the rest as arrays.
py::object Shown(py::array values, UniformType const& type) {
    // Bools are read through the int32 query, so they are turned back into bools here.
    if (type.kind == eUniformKind::BOOL) values = values.attr("astype")("bool");
    // 0-d arrays become plain Python int, float or bool through item().
    if (values.ndim() == 0) return values.attr("item")();
    return std::move(values);
}

// Array uniforms are read element by element through ElementLocation and stacked, so vec3[2] comes
// back with shape (2, 3) and float[4] with shape (4,). A non-array uniform is read once at its
// slot's location.
py::object Read(Program& program, py::handle key) {
    char const* name = NameOf(key);
    const Slot slot = FindSlot(program, name, key);
    UniformType const& type = *slot.type;
    for (auto const& uniform : program.GetActiveUniforms()) {
        if (!uniform.is_array || uniform.name != name) continue;
        py::list elements;
        for (int i = 0; i < uniform.array_size; ++i) {
            elements.append(ElementArray(program, program.ElementLocation(uniform, i), type));
        }
        return Shown(py::module_::import("numpy").attr("stack")(elements), type);
    }
    return Shown(ElementArray(program, slot.location, type), type);
}

// Appends the array size to array uniforms, giving for example "vec3[4]".
std::string TypeText(Program::ActiveUniform const& uniform) {
    std::string text = uniform.type->glsl;
    if (uniform.is_array) text += "[" + std::to_string(uniform.array_size) + "]";
    return text;
}

// The mapping users hold: a program's active uniforms by name.
class Uniforms {
public:
    // The shared pointer keeps the program alive as long as the mapping. pybind11 passes None as
    // an empty pointer, which is turned into TypeError here.
    explicit Uniforms(std::shared_ptr<Program> program) : m_program(std::move(program)) {
        if (!m_program) throw py::type_error("renderer_draw.uniforms() takes a renderer_bindings.Program, got None");
    }

    Program& GetProgram() const { return *m_program; }
    std::shared_ptr<Program> const& Shared() const { return m_program; }

    // Non-str keys answer False, where u[key] would raise TypeError.
    bool Contains(py::handle key) const {
        if (!PyUnicode_Check(key.ptr())) return false;
        return m_program->FindUniform(NameOf(key)).location >= 0;
    }

    // In GetActiveUniforms order. __iter__ and keys both use this list.
    py::typing::List<py::str> Names() const {
        py::typing::List<py::str> names;
        for (auto const& uniform : m_program->GetActiveUniforms()) names.append(uniform.name);
        return names;
    }

    py::typing::Dict<py::str, py::str> Types() const {
        py::typing::Dict<py::str, py::str> types;
        for (auto const& uniform : m_program->GetActiveUniforms()) types[py::str(uniform.name)] = TypeText(uniform);
        return types;
    }

    // Reads for example "Uniforms(label, a: float, b: vec3[2])", or just "Uniforms(label)" with no
    // active uniforms.
    std::string Repr() const {
        std::string text;
        for (auto const& uniform : m_program->GetActiveUniforms()) {
            text += (text.empty() ? "" : ", ") + uniform.name + ": " + TypeText(uniform);
        }
        return "Uniforms(" + m_program->GetLabel() + (text.empty() ? "" : ", ") + text + ")";
    }

private:
    std::shared_ptr<Program> m_program;
};

// u[name] = value without pybind11's dispatch: the mapping slot itself.
int AssignSlot(PyObject* self, PyObject* key, PyObject* value) {
    // A null value means del u[name], which a linked program cannot do.
    if (value == nullptr) {
        PyErr_SetString(PyExc_TypeError, "uniforms cannot be deleted: a program's uniforms are fixed at link time");
        return -1;
    }
    // Refuses self when ExactInstance finds no Uniforms in it.
    auto* uniforms = bindings::ExactInstance<Uniforms>(self);
    if (uniforms == nullptr) {
        PyErr_SetString(PyExc_TypeError, "renderer_draw.Uniforms was not made by renderer_draw.uniforms(program)");
        return -1;
    }
    // Errors from Assign come back as a null result with the Python error set, which the mapping
    // protocol reports as -1.
    PyObject* result = bindings::fast::ResultOrError([&] {
        Assign(uniforms->GetProgram(), key, value);
        return py::none();
    });
    if (result == nullptr) return -1;
    // The None from a successful call is not needed, so its reference is released.
    Py_DECREF(result);
    return 0;
}

// set_uniform(program, name, value) by position, without pybind11's dispatch.
PyObject* FastSetUniform(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Only the plain call (exactly three positional arguments, no keywords, an exact str name and
    // a Program instance) skips pybind11. A keyword call, a str subclass or an unconverted program
    // all go to the fallback.
    if (nargs == 3 && kwnames == nullptr && PyUnicode_CheckExact(args[1])) {
        if (auto* program = bindings::ExactInstance<Program>(args[0])) {
            return bindings::fast::ResultOrError([&] {
                Assign(*program, args[1], args[2]);
                return py::none();
            });
        }
    }
    // nargs carries no vectorcall offset flag, so it is passed through as the plain argument
    // count.
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

}  // namespace

// Binds the mapping, uniforms() and set_uniform into module m.
void BindUniforms(py::module_& m) {
    auto uniforms_class =
        py::class_<Uniforms>(m, "Uniforms")
            .def(
                "__getitem__", [](Uniforms const& u, py::handle key) { return Read(u.GetProgram(), key); },
                py::arg("name"))
            .def(
                "__setitem__",
                [](Uniforms const& u, py::handle key, py::handle value) { Assign(u.GetProgram(), key, value); },
                py::arg("name"), py::arg("value"))
            .def("__contains__", &Uniforms::Contains, py::arg("name"))
            .def("__iter__", [](Uniforms const& u) { return py::typing::Iterator<py::str>(py::iter(u.Names())); })
            .def("__len__", [](Uniforms const& u) { return u.GetProgram().GetActiveUniforms().size(); })
            .def("keys", &Uniforms::Names)
            .def("types", &Uniforms::Types)
            .def_property_readonly("program", &Uniforms::Shared)
            .def("__repr__", &Uniforms::Repr);
    // After __setitem__ is bound: CPython set the slot from it, and this replaces it.
    auto* type = reinterpret_cast<PyTypeObject*>(uniforms_class.ptr());
    // From here u[name] = value and del u[name] reach AssignSlot. Calling u.__setitem__ by name
    // still runs the binding above, which stays in the class dict.
    type->tp_as_mapping->mp_ass_subscript = &AssignSlot;

    m.def(
        "uniforms", [](std::shared_ptr<Program> program) { return Uniforms(std::move(program)); }, py::arg("program"));
    // The general binding: pybind11 converts the program and requires name to be a str.
    m.def(
        "set_uniform", [](Program& program, py::str const& name, py::handle value) { Assign(program, name, value); },
        py::arg("program"), py::arg("name"), py::arg("value"));
    // FastSetUniform handles the plain positional call and passes every other call to its
    // fallback.
    bindings::InstallFastMethod(m, "set_uniform", &FastSetUniform);
}

}  // namespace draw

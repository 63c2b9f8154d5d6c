/*
 * Registers the vertex-data side of the renderer: the element-type and usage enumerations,
 * BufferElement, BufferLayout and the VertexBuffer, IndexBuffer and VertexArray OpenGL objects.
 * Python arrays arrive as VertexData or IndexData blocks. VertexBytes and IndexCount turn their
 * lengths into the 32-bit byte sizes and counts the renderer constructors take, and raise
 * OverflowError above the limit. A BufferLayout can also be built from a list of [name, type,
 * normalized] lists, each entry checked by ElementFromList before any layout is made.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bind.hpp"
#include "renderer/gl/buffer_element.hpp"
#include "renderer/gl/buffer_layout.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/index_buffer.hpp"
#include "renderer/gl/vertex_array.hpp"
#include "renderer/gl/vertex_buffer.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_convert.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// Raw data is read as one block in row-major order. A C-contiguous array of the
// right element type is taken in place; NumPy copies anything else (other
// types, array-likes, strided, reversed or Fortran-ordered views) once.
using VertexData = ArrayArg<float, py::array::c_style>;
using IndexData = ArrayArg<std::uint32_t, py::array::c_style>;

// Byte sizes and index counts reach the renderer as 32-bit values.
constexpr py::ssize_t kMaxVertexFloats = (py::ssize_t{1} << 30) - 1;
// 2^32 - 1 = 4,294,967,295, the largest unsigned 32-bit value, so every count that passes the
// check survives the cast in IndexCount unchanged.
constexpr py::ssize_t kMaxIndices = (py::ssize_t{1} << 32) - 1;

// caller only labels the error text, e.g. "VertexBuffer.UpdateData: ... floats do not fit a 32-bit
// byte size".
unsigned int VertexBytes(VertexData const& data, char const* caller) {
    // The float limit is 2^30 - 1 because a float is 4 bytes: the largest accepted block is
    // 4,294,967,292 bytes, just under 2^32, while 2^30 floats would be exactly 2^32 bytes and wrap
    // to 0. pybind11 turns std::overflow_error into a Python OverflowError.
    if (data.size() > kMaxVertexFloats) {
        throw std::overflow_error(std::string(caller) + ": " + std::to_string(data.size()) +
                                  " floats do not fit a 32-bit byte size (at most " + std::to_string(kMaxVertexFloats) +
                                  ")");
    }
    // The product is taken in std::size_t and only then narrowed; the check above keeps it within
    // 32 bits, e.g. 9 floats give 36 bytes.
    return static_cast<unsigned int>(static_cast<std::size_t>(data.size()) * sizeof(float));
}

// Unlike VertexBytes, this returns an element count, not bytes, so the limit is the full unsigned
// 32-bit range.
unsigned int IndexCount(IndexData const& indices) {
    if (indices.size() > kMaxIndices) {
        throw std::overflow_error("IndexBuffer: " + std::to_string(indices.size()) +
                                  " indices do not fit a 32-bit count (at most " + std::to_string(kMaxIndices) + ")");
    }
    return static_cast<unsigned int>(indices.size());
}

// One `[name, type, normalized]` entry of the list form of BufferLayout.
renderer::BufferElement ElementFromList(py::handle item) {
    // Only a real list passes this check: a tuple such as ("pos", type, False) is rejected with
    // RuntimeError.
    if (!py::isinstance<py::list>(item)) {
        throw std::runtime_error("BufferLayout >>> must pass a list of buffer elements to constructor");
    }
    // Borrowing adds a reference, so entries stays valid independently of the caller's handle.
    const auto entries = py::reinterpret_borrow<py::list>(item);
    if (entries.size() != 3) {
        throw std::runtime_error("BufferLayout >>> elements from list must contain 3 parameters");
    }
    // Each entry is taken into its own py::object, which holds a reference for the rest of this
    // function.
    const py::object name = entries[0];
    const py::object type = entries[1];
    const py::object normalized = entries[2];
    // PyBool_Check accepts only True and False, so 0 or 1 is rejected; type must already be an
    // eElementType instance, so a bare int fails too.
    if (!py::isinstance<py::str>(name) || !py::isinstance<renderer::eElementType>(type) ||
        !PyBool_Check(normalized.ptr())) {
        throw std::runtime_error("BufferLayout >>> elements from list must contain types (str,eElementType,bool)");
    }
    // The name is copied into a std::string so that the char pointer handed to the constructor is
    // valid for the whole call.
    const auto name_text = name.cast<std::string>();
    // Comparing with Py_True is exact here because the check above guarantees normalized is a
    // bool.
    return renderer::BufferElement(name_text.c_str(), type.cast<renderer::eElementType>(), normalized.ptr() == Py_True);
}

// Every element is built before the layout, so a bad entry at any position raises before a
// BufferLayout exists; an empty list passes an empty vector to the constructor.
std::unique_ptr<renderer::BufferLayout> LayoutFromList(py::list const& items) {
    std::vector<renderer::BufferElement> elements;
    elements.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const py::object item = items[i];
        elements.push_back(ElementFromList(item));
    }
    // py::init takes ownership of the returned std::unique_ptr.
    return std::make_unique<renderer::BufferLayout>(elements);
}

// ElementType's Python values come from the EnumNames table for eElementType.
void BindElementType(py::module_& m) {
    using renderer::eElementType;
    BindNamedCodes(m, "ElementType", renderer::EnumNames<renderer::eElementType>::kNamed);
}

// All six fields are read and write from Python. The three-argument constructor takes the name,
// element type and normalized flag in the same order that ElementFromList uses.
void BindBufferElement(py::module_& m) {
    using renderer::BufferElement;
    py::class_<BufferElement>(m, "BufferElement")
        .def(py::init<>())
        .def(py::init<char const*, renderer::eElementType, bool>())
        .def_readwrite("name", &BufferElement::name)
        .def_readwrite("type", &BufferElement::type)
        .def_readwrite("count", &BufferElement::count)
        .def_readwrite("size", &BufferElement::size)
        .def_readwrite("offset", &BufferElement::offset)
        .def_readwrite("normalized", &BufferElement::normalized)
        .def("__repr__", &ReprFromToString<BufferElement>);
}

// Both constructors are overloads of one __init__: a list argument selects LayoutFromList. __len__
// and __getitem__ reuse num_elements and GetElementByIndex, so len(layout) and layout[i] agree
// with them.
void BindBufferLayout(py::module_& m) {
    using renderer::BufferLayout;
    py::class_<BufferLayout>(m, "BufferLayout")
        .def(py::init<>())
        .def(py::init(&LayoutFromList))
        .def("AddElement", &BufferLayout::AddElement)
        .def("GetElementByIndex", &BufferLayout::GetElementByIndex)
        .def_property_readonly("num_elements", &BufferLayout::num_elements)
        .def_property_readonly("stride", &BufferLayout::GetStride)
        .def("__len__", &BufferLayout::num_elements)
        .def("__getitem__", &BufferLayout::GetElementByIndex)
        .def("__repr__", &ReprFromToString<BufferLayout>);
}

// BufferUsage's Python values come from the EnumNames table for eBufferUsage.
void BindBufferUsage(py::module_& m) {
    using renderer::eBufferUsage;
    BindNamedCodes(m, "BufferUsage", renderer::EnumNames<renderer::eBufferUsage>::kNamed);
}

// The layout property's lambda has a deduced return type, so it returns GetLayout()'s value by
// copy. Changing the Python object it yields leaves the buffer's own layout untouched.
void BindVertexBuffer(py::module_& m) {
    using renderer::VertexBuffer;
    auto buffer_class =
        py::class_<VertexBuffer, std::shared_ptr<VertexBuffer>>(m, "VertexBuffer")
            .def(py::init([](renderer::BufferLayout layout, renderer::eBufferUsage usage, VertexData const& data) {
                // The layout arrives by value, a copy of the Python object's layout, and is moved
                // into the buffer.
                const unsigned int bytes = VertexBytes(data, "VertexBuffer");
                // data.data() points into the argument's block, which stays alive for the duration
                // of this constructor call.
                return std::make_unique<VertexBuffer>(std::move(layout), usage, bytes, data.data());
            }))
            .def("Bind", &VertexBuffer::Bind)
            .def("Unbind", &VertexBuffer::Unbind)
            .def("Resize", &VertexBuffer::Resize, py::arg("buffer_size"))
            .def("UpdateData",
                 [](VertexBuffer& buffer, VertexData const& data) {
                     // UpdateData applies the same byte-size limit as the constructor, with its
                     // own label in the error text.
                     buffer.UpdateData(VertexBytes(data, "VertexBuffer.UpdateData"), data.data());
                 })
            .def_property_readonly("layout", [](VertexBuffer const& buffer) { return buffer.GetLayout(); })
            .def_property_readonly("size", &VertexBuffer::GetSize)
            .def_property_readonly("usage", &VertexBuffer::GetUsage)
            .def_property_readonly("opengl_id", &VertexBuffer::GetOpenGLId)
            .def("__repr__", &ReprFromToString<VertexBuffer>);
    // These calls come after the class's def chain, which has already registered Bind and Unbind
    // under the same names.
    UseFastPath<&VertexBuffer::Bind>(buffer_class, "Bind");
    UseFastPath<&VertexBuffer::Unbind>(buffer_class, "Unbind");
}

// Index data is read as unsigned 32-bit values; other element types are copied into that type
// once.
void BindIndexBuffer(py::module_& m) {
    using renderer::IndexBuffer;
    auto buffer_class = py::class_<IndexBuffer, std::shared_ptr<IndexBuffer>>(m, "IndexBuffer")
                            .def(py::init([](renderer::eBufferUsage usage, IndexData const& indices) {
                                // The count, not the byte size, is what the IndexBuffer
                                // constructor receives.
                                const unsigned int count = IndexCount(indices);
                                return std::make_unique<IndexBuffer>(usage, count, indices.data());
                            }))
                            .def("Bind", &IndexBuffer::Bind)
                            .def("Unbind", &IndexBuffer::Unbind)
                            .def_property_readonly("count", &IndexBuffer::GetCount)
                            .def_property_readonly("opengl_id", &IndexBuffer::GetOpenGLId)
                            .def("__repr__", &ReprFromToString<IndexBuffer>);
    // Bind and Unbind are registered by def above and passed here under the same names, as with
    // VertexBuffer.
    UseFastPath<&IndexBuffer::Bind>(buffer_class, "Bind");
    UseFastPath<&IndexBuffer::Unbind>(buffer_class, "Unbind");
}

// VertexArray uses pybind11's default std::unique_ptr holder, unlike the two buffer classes, so it
// cannot be handed to C++ as a std::shared_ptr. AddVertexBuffer takes is_instanced as an optional
// keyword that defaults to False.
void BindVertexArray(py::module_& m) {
    using renderer::VertexArray;
    auto array_class =
        py::class_<VertexArray>(m, "VertexArray")
            .def(py::init<>())
            .def("AddVertexBuffer", &VertexArray::AddVertexBuffer, py::arg("buffer"), py::arg("is_instanced") = false)
            .def("SetIndexBuffer", &VertexArray::SetIndexBuffer)
            .def("Bind", &VertexArray::Bind)
            .def("Unbind", &VertexArray::Unbind)
            .def_property_readonly("opengl_id", &VertexArray::GetOpenGLId)
            .def_property_readonly("num_attribs", &VertexArray::GetNumAttribs)
            .def_property_readonly(
                "num_buffers",
                [](VertexArray const& array) { return static_cast<unsigned int>(array.GetNumBuffers()); })
            .def("__repr__", &ReprFromToString<VertexArray>);
    // Bind and Unbind follow the same pattern as the two buffer classes.
    UseFastPath<&VertexArray::Bind>(array_class, "Bind");
    UseFastPath<&VertexArray::Unbind>(array_class, "Unbind");
}

}  // namespace

void BindBuffers(py::module_& m) {
    /* the enumerations and the layout come first: the buffer signatures name them */
    BindElementType(m);
    BindBufferElement(m);
    BindBufferLayout(m);
    BindBufferUsage(m);
    BindVertexBuffer(m);
    BindIndexBuffer(m);
    // VertexArray comes last because AddVertexBuffer and SetIndexBuffer take the two buffer types
    // registered just before it.
    BindVertexArray(m);
}

}  // namespace bindings

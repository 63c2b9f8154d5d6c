/*
 * Wraps an OpenGL vertex array that collects vertex buffers and one index buffer. Adding a buffer
 * first validates its whole layout, and the total attribute count against the context limit,
 * before any GL state changes. Then, with the array and the buffer bound for the call, it enables
 * one attribute per layout element at the next free index and keeps the buffer alive in m_buffers.
 * Attribute indices keep counting across buffers, so a second buffer's elements start after the
 * first buffer's.
 */
#include "renderer/vertex_array.hpp"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "gl_buffer_storage.hpp"
#include "gl_loader.hpp"

namespace renderer {

namespace {

bool IsIntegerType(eElementType type) {
    switch (type) {
        case eElementType::INT_1:
        case eElementType::INT_2:
        case eElementType::INT_3:
        case eElementType::INT_4:
            return true;
        default:
            return false;
    }
}

// Relies on the element types forming one run from FLOAT_1 to INT_4, so any value outside that
// range, such as one cast from an unused integer, is refused.
bool IsKnownType(eElementType type) {
    const auto value = static_cast<int>(type);
    return value >= static_cast<int>(eElementType::FLOAT_1) && value <= static_cast<int>(eElementType::INT_4);
}

// GL takes a buffer offset through its pointer argument, so the byte offset is turned into a
// pointer value: 12 becomes address 12.
void const* OffsetPointer(std::uint32_t offset) {
    return reinterpret_cast<void const*>(static_cast<std::uintptr_t>(offset));
}

unsigned int MaxVertexAttribs() {
    GLint max_attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max_attribs);
    return static_cast<unsigned int>(max_attribs);
}

}  // namespace

VertexArray::VertexArray() : m_opengl_id(CreateGLVertexArray()) {}

void VertexArray::AddVertexBuffer(std::shared_ptr<VertexBuffer> buffer, bool is_instanced) {
    if (!buffer) {
        throw std::invalid_argument("VertexArray.AddVertexBuffer: no vertex buffer given (None)");
    }
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();
    // Checked before anything is bound, so a bad layout throws with no attribute enabled and
    // m_num_attribs unchanged.
    CheckAttributes(buffer->GetLayout());

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    ScopedBufferBinding buffer_binding(buffer->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
    SetUpAttributes(buffer->GetLayout(), is_instanced);
    m_buffers.push_back(std::move(buffer));
}

void VertexArray::SetIndexBuffer(std::shared_ptr<IndexBuffer> buffer) {
    if (!buffer) {
        throw std::invalid_argument("VertexArray.SetIndexBuffer: no index buffer given (None)");
    }
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();

    // The element-array binding belongs to the vertex array, so it is not restored.
    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->GetOpenGLId());
    // The array keeps the index buffer alive; a later call replaces it.
    m_index_buffer = std::move(buffer);
}

void VertexArray::Bind() const {
    m_opengl_id.RequireUsable("VertexArray");
    glBindVertexArray(m_opengl_id.get());
}

void VertexArray::Unbind() const {
    m_opengl_id.RequireUsable("VertexArray");
    glBindVertexArray(0);
}

void VertexArray::CheckAttributes(BufferLayout const& layout) const {
    for (auto const& element : layout.GetElements()) {
        if (!IsKnownType(element.type)) {
            throw std::invalid_argument("VertexArray.AddVertexBuffer: element '" + element.name +
                                        "' has an unknown type " + std::to_string(static_cast<int>(element.type)));
        }
        if (element.count < 1 || element.count > 4) {
            throw std::invalid_argument("VertexArray.AddVertexBuffer: element '" + element.name + "' has " +
                                        std::to_string(element.count) + " components; an attribute takes 1 to 4");
        }
    }
    // Counted in 64 bits so the sum cannot wrap; with 14 attributes already used, a 3-element
    // layout needs 17, which fails on a context that allows 16.
    const std::uint64_t needed = std::uint64_t{m_num_attribs} + layout.num_elements();
    const unsigned int available = MaxVertexAttribs();
    if (needed > available) {
        throw std::length_error("VertexArray.AddVertexBuffer: the layout needs " + std::to_string(needed) +
                                " vertex attributes in total, this OpenGL context has " + std::to_string(available));
    }
}

void VertexArray::SetUpAttributes(BufferLayout const& layout, bool is_instanced) {
    const auto stride = static_cast<GLsizei>(layout.GetStride());
    for (auto const& element : layout.GetElements()) {
        // Indices are handed out in order, continuing from earlier buffers.
        const GLuint index = m_num_attribs;
        const auto components = static_cast<GLint>(element.count);
        glEnableVertexAttribArray(index);
        if (IsIntegerType(element.type)) {
            glVertexAttribIPointer(index, components, GL_INT, stride, OffsetPointer(element.offset));
        } else {
            glVertexAttribPointer(index, components, GL_FLOAT, element.normalized ? GL_TRUE : GL_FALSE, stride,
                                  OffsetPointer(element.offset));
        }
        // Divisor 1 advances the attribute once per instance; 0 advances it once per vertex.
        glVertexAttribDivisor(index, is_instanced ? 1 : 0);
        ++m_num_attribs;
    }
}

std::string VertexArray::ToString() const {
    const std::string index_buffer = m_index_buffer ? m_index_buffer->ToString() : "None";
    return "VertexArray(opengl_id=" + std::to_string(GetOpenGLId()) + ", num_attribs=" + std::to_string(m_num_attribs) +
           ", num_buffers=" + std::to_string(m_buffers.size()) + ", index_buffer=" + index_buffer + ")";
}

}  // namespace renderer

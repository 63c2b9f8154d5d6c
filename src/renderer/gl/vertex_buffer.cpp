/*
 * Owns one GL buffer name that holds vertex data described by a BufferLayout. The constructor
 * allocates and fills the buffer, Bind and Unbind attach it to or detach it from the array-buffer
 * target, and UpdateData either overwrites the buffer in place or reallocates it when the new data
 * is larger than the recorded size. Each method first calls RequireUsable.
 */
#include "renderer/gl/vertex_buffer.hpp"

#include <stdexcept>
#include <utility>

#include "gl/detail/gl_buffer_storage.hpp"
#include "gl/detail/gl_loader.hpp"

namespace renderer {

VertexBuffer::VertexBuffer(BufferLayout layout, eBufferUsage const& usage, unsigned int size, float const* data)
    : m_layout(std::move(layout)), m_usage(usage), m_opengl_id(CreateGLBuffer()) {
    AllocateBufferData(m_opengl_id.get(), size, data, m_usage, "VertexBuffer");
    m_size = size;
}

void VertexBuffer::Bind() const {
    RequireUsable();
    glBindBuffer(GL_ARRAY_BUFFER, m_opengl_id.get());
}

void VertexBuffer::Unbind() const {
    RequireUsable();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexBuffer::Resize(unsigned int size) {
    RequireUsable();
    ReallocateBufferData(m_opengl_id.get(), m_size, size, nullptr, m_usage, "VertexBuffer.Resize");
}

void VertexBuffer::UpdateData(unsigned int size, float const* data) {
    RequireUsable();
    if (data == nullptr && size > 0) {
        throw std::invalid_argument("VertexBuffer.UpdateData: no data given for " + std::to_string(size) + " bytes");
    }
    // Data that fits within the recorded size is written over the start of the existing storage
    // and leaves the rest as it was, while a size of 0 writes nothing.
    if (size > m_size) {
        ReallocateBufferData(m_opengl_id.get(), m_size, size, data, m_usage, "VertexBuffer.UpdateData");
    } else if (size > 0) {
        WriteBufferData(m_opengl_id.get(), size, data);
    }
}

unsigned int VertexBuffer::GetVertexCount() const {
    const std::uint32_t stride = m_layout.GetStride();
    // Only whole vertices are counted: 100 bytes at stride 12 give 8, and a stride of 0 gives 0
    // instead of a division by zero.
    return stride == 0 ? 0u : m_size / stride;
}

std::string VertexBuffer::ToString() const {
    return "VertexBuffer(opengl_id=" + std::to_string(GetOpenGLId()) + ", size=" + std::to_string(m_size) +
           ", usage=" + renderer::ToString(m_usage) + ", layout=" + m_layout.ToString() + ")";
}

}  // namespace renderer

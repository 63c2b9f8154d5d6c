/*
 * Holds element indices in an OpenGL buffer, together with their count and largest index, which
 * the draw checks read. The unsigned-int constructor scans the given indices for their largest
 * value. With no indices given, it records the unsigned maximum so that any vertex bound check
 * fails. The sized constructor takes the largest index from its caller. GetMaxIndexIn answers
 * per-range questions through an IndexRanges built on first use, and only when the contents were
 * given. Bind and Unbind unpark the vertex array before touching the element binding, which
 * belongs to the bound vertex array's state.
 */
#include "renderer/gl/index_buffer.hpp"

#include <algorithm>
#include <limits>

#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/gl_buffer_storage.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/index_ranges.hpp"

namespace renderer {

IndexBuffer::IndexBuffer(eBufferUsage usage, unsigned int count, unsigned int const* indices)
    : m_usage(usage), m_opengl_id(CreateGLBuffer()) {
    AllocateBufferData(m_opengl_id.get(), std::size_t{count} * sizeof(unsigned int), indices, m_usage, "IndexBuffer");
    m_count = count;
    m_contents_given = indices != nullptr;
    // An empty buffer returns before the scan, because max_element over an empty range returns the
    // end pointer, which must not be dereferenced.
    if (count == 0) return;
    m_max_index =
        indices == nullptr ? std::numeric_limits<unsigned int>::max() : *std::max_element(indices, indices + count);
}

IndexBuffer::IndexBuffer(eBufferUsage usage, unsigned int count, void const* indices, unsigned int index_size,
                         unsigned int max_index)
    : m_usage(usage), m_opengl_id(CreateGLBuffer()), m_index_size(index_size) {
    AllocateBufferData(m_opengl_id.get(), std::size_t{count} * index_size, indices, m_usage, "IndexBuffer");
    m_count = count;
    // The caller's max_index is trusted as given; with count 0 it is stored as 0.
    m_max_index = count == 0 ? 0 : max_index;
}

unsigned int IndexBuffer::GetMaxIndexIn(std::size_t first, std::size_t count) const {
    // Without known contents every range answers the unsigned maximum, so a caller's vertex bound
    // check cannot pass on it.
    if (!m_contents_given) return std::numeric_limits<unsigned int>::max();
    // Built once from the buffer on the first call and reused; the const method can assign it only
    // because the member is mutable.
    if (!m_ranges) m_ranges = std::make_shared<IndexRanges const>(m_opengl_id.get(), m_count, m_index_size);
    return m_ranges->Largest(first, count);
}

void IndexBuffer::Bind() const {
    UnparkVertexArray(RequireUsable());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_opengl_id.get());
}

void IndexBuffer::Unbind() const {
    UnparkVertexArray(RequireUsable());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::string IndexBuffer::ToString() const {
    return "IndexBuffer(opengl_id=" + std::to_string(GetOpenGLId()) + ", count=" + std::to_string(m_count) +
           ", usage=" + renderer::ToString(m_usage) + ")";
}

}  // namespace renderer

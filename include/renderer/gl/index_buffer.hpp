#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"

namespace renderer {

class IndexRanges;

// A GL buffer of unsigned 32-bit vertex indices. Requires a current context.
class KORVANE_API IndexBuffer {
public:
    // Copies `count` indices from `indices` (which may be null: storage only).
    IndexBuffer(eBufferUsage usage, unsigned int count, unsigned int const* indices);

    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    // Binding to the element-array target changes the bound vertex array.
    void Bind() const;
    void Unbind() const;

    eBufferUsage GetUsage() const { return m_usage; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    unsigned int GetCount() const { return m_count; }
    // The largest index uploaded, recorded at upload so that a draw can be
    // checked against the vertices without reading the buffer back: 0 for
    // an empty buffer, the largest unsigned value when the contents were
    // never given (storage only).
    unsigned int GetMaxIndex() const { return m_max_index; }
    // The largest of the `count` indices from `first` (inside the buffer), for
    // a range GetMaxIndex() does not clear: read back and indexed on first
    // use. The largest unsigned value when the contents were never given.
    KORVANE_LOCAL unsigned int GetMaxIndexIn(std::size_t first, std::size_t count) const;

    GLContext& RequireUsable() const { return m_opengl_id.RequireUsable("IndexBuffer"); }

    // Bytes of one index: 4 (uint32), or 1 or 2 for a TypedIndexBuffer.
    unsigned int GetIndexSize() const { return m_index_size; }

    std::string ToString() const;

protected:
    // `count` indices of `index_size` bytes (1, 2 or 4), `max_index` the largest of them.
    KORVANE_LOCAL IndexBuffer(eBufferUsage usage, unsigned int count, void const* indices, unsigned int index_size,
                              unsigned int max_index);

private:
    eBufferUsage m_usage;
    GLName m_opengl_id;
    unsigned int m_count = 0;
    unsigned int m_max_index = 0;
    unsigned int m_index_size = 4;
    bool m_contents_given = true;
    mutable std::shared_ptr<IndexRanges const> m_ranges;
};

}  // namespace renderer

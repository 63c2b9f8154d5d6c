#pragma once

#include <cstdint>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/buffer_layout.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"

namespace renderer {

// A GL buffer of vertex data described by a layout. Requires a current context.
class KORVANE_API VertexBuffer {
public:
    // Copies `size` bytes from `data` (which may be null: storage only).
    VertexBuffer(BufferLayout layout, eBufferUsage const& usage, unsigned int size, float const* data);

    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    void Bind() const;
    void Unbind() const;

    // New storage of `size` bytes; the old contents are dropped.
    void Resize(unsigned int size);
    // Writes `size` bytes from `data` at the start of the buffer, reallocating
    // when the buffer holds fewer bytes.
    void UpdateData(unsigned int size, float const* data);

    BufferLayout const& GetLayout() const { return m_layout; }
    eBufferUsage GetUsage() const { return m_usage; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    unsigned int GetSize() const { return m_size; }
    // Whole vertices the buffer holds by its layout's stride (0 for an empty layout).
    KORVANE_LOCAL unsigned int GetVertexCount() const;

    // Throws unless the buffer's context is current (see GLName::RequireUsable).
    void RequireUsable() const { m_opengl_id.RequireUsable("VertexBuffer"); }

    std::string ToString() const;

private:
    BufferLayout m_layout;
    eBufferUsage m_usage;
    GLName m_opengl_id;
    unsigned int m_size = 0;
};

}  // namespace renderer

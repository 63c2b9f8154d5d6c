#pragma once

// What every indexed draw (Draw, DrawIndirect) asks of the index buffer: the
// GL index type it holds, and that the vertex array still reads from it.

#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/index_buffer.hpp"

namespace renderer {

// The index type is the buffer's own: 8-, 16- or 32-bit.
inline GLenum IndexType(IndexBuffer const& indices) {
    switch (indices.GetIndexSize()) {
        case 1:
            return GL_UNSIGNED_BYTE;
        case 2:
            return GL_UNSIGNED_SHORT;
        default:
            return GL_UNSIGNED_INT;
    }
}

// GL draws from the element buffer bound in the vertex array, which a
// Bind() or Unbind() of any index buffer while the array was bound replaces;
// a draw from a buffer other than the one checked is refused
// (std::invalid_argument, `what` first). A parked array
// (draw_vertex_array_binding.hpp) gets its own back instead: what replaced it
// was meant for binding 0. Expects the array bound.
inline void RequireBoundIndexBuffer(char const* what, IndexBuffer const& indices, bool parked) {
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    if (static_cast<GLuint>(bound) == indices.GetOpenGLId()) return;
    if (parked) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.GetOpenGLId());
        return;
    }
    throw std::invalid_argument(
        std::string(what) + ": the vertex array's element buffer in OpenGL is " +
        (bound == 0 ? std::string("none") : "buffer " + std::to_string(bound)) + ", not its index buffer (opengl_id " +
        std::to_string(indices.GetOpenGLId()) +
        "): an index buffer was bound or unbound while the vertex array was bound; call SetIndexBuffer again");
}

}  // namespace renderer

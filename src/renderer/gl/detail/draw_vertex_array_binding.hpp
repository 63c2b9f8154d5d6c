#pragma once

// How a draw binds its vertex array. Where the caller had another vertex
// array bound, the draw puts that one back afterwards. Where none was bound,
// the draw leaves its own bound ("parked"): putting back binding 0 would make
// the next draw of the same array revalidate every vertex attribute in the
// driver, about a microsecond per object on llvmpipe, the whole per-object
// budget of a frame. The library's own calls that would change whatever
// vertex array is bound (IndexBuffer::Bind and Unbind) unpark it first, so
// they act as if none were bound; an explicit VertexArray::Bind or Unbind
// ends the parking, and so does deleting the array.

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer {

class DrawVertexArrayBinding {
public:
    DrawVertexArrayBinding(GLContext& context, GLuint array) {
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        auto& parked = context.ParkedVertexArray();
        const auto previous = static_cast<GLuint>(bound);
        m_was_parked = previous == array && parked == array;
        if (previous == array) return;
        glBindVertexArray(array);
        if (previous == 0 || previous == parked) {
            parked = array;
        } else {
            m_restore = previous;
        }
    }
    ~DrawVertexArrayBinding() {
        if (m_restore != 0) glBindVertexArray(m_restore);
    }

    DrawVertexArrayBinding(const DrawVertexArrayBinding&) = delete;
    DrawVertexArrayBinding& operator=(const DrawVertexArrayBinding&) = delete;

    // True when the array was already parked: whatever changed its element
    // buffer since was meant for binding 0, not for it.
    bool WasParked() const { return m_was_parked; }

private:
    GLuint m_restore = 0;
    bool m_was_parked = false;
};

// Puts back binding 0 where a draw left its vertex array bound.
inline void UnparkVertexArray(GLContext& context) {
    auto& parked = context.ParkedVertexArray();
    if (parked == 0) return;
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    if (static_cast<GLuint>(bound) == parked) glBindVertexArray(0);
    parked = 0;
}

// The binding is the caller's own from here on (an explicit bind), or the
// array is gone (its name may be reused).
inline void EndParking(GLContext& context) { context.ParkedVertexArray() = 0; }

inline void ForgetParkedVertexArray(GLContext& context, GLuint array) {
    if (context.ParkedVertexArray() == array) EndParking(context);
}

}  // namespace renderer

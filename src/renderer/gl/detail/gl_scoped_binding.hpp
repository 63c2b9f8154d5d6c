#pragma once

// Query, bind, restore: a GL binding changed for one scope and put back on
// exit, so that the library's own work (uploads, parameter writes) never
// disturbs what the caller had bound. A bind to the object already bound is
// skipped, and so is the restore.

#include "gl/detail/gl_loader.hpp"

namespace renderer {

// `Target` says how to read and set one binding point: `query` for
// glGetIntegerv and `Bind(name)`.
template <typename Target>
class ScopedBinding {
public:
    explicit ScopedBinding(GLuint object, Target target = Target{}) : m_target(target) {
        GLint previous = 0;
        glGetIntegerv(m_target.query, &previous);
        m_previous = static_cast<GLuint>(previous);
        m_switched = m_previous != object;
        if (m_switched) m_target.Bind(object);
    }
    ~ScopedBinding() {
        if (m_switched) m_target.Bind(m_previous);
    }

    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
    Target m_target;
    GLuint m_previous = 0;
    bool m_switched = false;
};

struct BufferTarget {
    GLenum target;
    GLenum query;
    void Bind(GLuint name) const { glBindBuffer(target, name); }
};

struct VertexArrayTarget {
    GLenum query = GL_VERTEX_ARRAY_BINDING;
    static void Bind(GLuint name) { glBindVertexArray(name); }
};

struct ProgramTarget {
    GLenum query = GL_CURRENT_PROGRAM;
    static void Bind(GLuint name) { glUseProgram(name); }
};

// GL_TEXTURE_2D of the active texture unit.
struct Texture2DTarget {
    GLenum query = GL_TEXTURE_BINDING_2D;
    static void Bind(GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }
};

struct RenderbufferTarget {
    GLenum query = GL_RENDERBUFFER_BINDING;
    static void Bind(GLuint name) { glBindRenderbuffer(GL_RENDERBUFFER, name); }
};

using ScopedBufferBinding = ScopedBinding<BufferTarget>;
using ScopedVertexArrayBinding = ScopedBinding<VertexArrayTarget>;
using ScopedProgramBinding = ScopedBinding<ProgramTarget>;
using ScopedTextureBinding = ScopedBinding<Texture2DTarget>;
using ScopedRenderbufferBinding = ScopedBinding<RenderbufferTarget>;

}  // namespace renderer

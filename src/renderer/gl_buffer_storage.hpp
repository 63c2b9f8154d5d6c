#pragma once

// What vertex and index buffers share: making a GL buffer name, and filling a
// buffer without disturbing the caller's bindings. Uploads go through the
// copy-write target, so they neither replace the bound array buffer nor attach
// anything to the bound vertex array (the element-array binding is part of a
// vertex array's state).

#include <cstddef>
#include <stdexcept>
#include <string>

#include "gl_loader.hpp"
#include "gl_scoped_binding.hpp"
#include "renderer/enums.hpp"
#include "renderer/gl_name.hpp"

namespace renderer {

inline GLenum ToGLUsage(eBufferUsage usage) {
    switch (usage) {
        case eBufferUsage::STATIC:
            return GL_STATIC_DRAW;
        case eBufferUsage::DYNAMIC:
            return GL_DYNAMIC_DRAW;
    }
    throw std::invalid_argument("unknown buffer usage " + std::to_string(static_cast<int>(usage)));
}

inline GLName CreateGLBuffer() {
    GLContext::RequireCurrent();
    GLuint name = 0;
    glGenBuffers(1, &name);
    return GLName(name, [](unsigned int buffer) { glDeleteBuffers(1, &buffer); });
}

inline GLName CreateGLVertexArray() {
    GLContext::RequireCurrent();
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return GLName(name, [](unsigned int array) { glDeleteVertexArrays(1, &array); });
}

// New storage of `bytes` bytes for `buffer`, filled from `data` when not null.
inline void AllocateBufferData(GLuint buffer, std::size_t bytes, void const* data, eBufferUsage usage) {
    const GLenum gl_usage = ToGLUsage(usage);
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data, gl_usage);
}

// Overwrites the first `bytes` bytes of `buffer`'s existing storage.
inline void WriteBufferData(GLuint buffer, std::size_t bytes, void const* data) {
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace renderer

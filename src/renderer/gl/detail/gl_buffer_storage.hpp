#pragma once

// What vertex and index buffers share: making a GL buffer name, and filling a
// buffer without disturbing the caller's bindings. Uploads go through the
// copy-write target, so they neither replace the bound array buffer nor attach
// anything to the bound vertex array (the element-array binding is part of a
// vertex array's state). Allocations are checked for GL_OUT_OF_MEMORY and
// leave the buffer as it was when they fail: a buffer keeps its GL name,
// which vertex arrays refer to, so its old contents are put back rather than
// a new buffer swapped in.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/out_of_memory_error.hpp"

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
    return GLName(name, [](unsigned int array) {
        if (auto context = GLContext::Current()) ForgetParkedVertexArray(*context, array);
        glDeleteVertexArrays(1, &array);
    });
}

// The largest piece one glCopyBufferSubData is given. Mesa (22.3, llvmpipe)
// describes a copy with a 32-bit signed width and crashes on a copy of 2 GiB
// or more; copies of 2 GiB - 1 bytes work there. Pieces of 256 MiB stay well
// below that on any driver, and cost nothing measurable against the copy.
constexpr std::size_t kMaxBufferCopyPiece = std::size_t{1} << 28;

// Copies the first `bytes` bytes of the buffer bound to GL_COPY_READ_BUFFER to
// the one bound to GL_COPY_WRITE_BUFFER, in pieces drivers handle.
inline void CopyBoundBuffer(std::size_t bytes) {
    for (std::size_t done = 0; done < bytes; done += kMaxBufferCopyPiece) {
        const std::size_t piece = std::min(kMaxBufferCopyPiece, bytes - done);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(done),
                            static_cast<GLintptr>(done), static_cast<GLsizeiptr>(piece));
    }
}

// A copy of the first `bytes` bytes of `buffer` in a buffer of its own, made
// on the GPU side; throws OutOfMemoryError (naming `what`) when GL has no
// room for it.
inline GLName CopyOfBuffer(GLuint buffer, std::size_t bytes, char const* what) {
    GLName copy = CreateGLBuffer();
    ScopedBufferBinding source(buffer, {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING});
    ScopedBufferBinding target(copy.get(), {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    ClearPendingGLErrors();
    glad_glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_COPY);
    if (GLRanOutOfMemory()) {
        throw OutOfMemoryError(std::string(what) +
                               " failed: OpenGL is out of memory (GL_OUT_OF_MEMORY) even for "
                               "a copy of the buffer's " +
                               ByteCountText(bytes) + "; the buffer keeps its size and contents");
    }
    CopyBoundBuffer(bytes);
    return copy;
}

// Storage of `bytes` bytes for a new `buffer`, filled from `data` when not
// null. Throws OutOfMemoryError, naming `what`, when GL has no room.
inline void AllocateBufferData(GLuint buffer, std::size_t bytes, void const* data, eBufferUsage usage,
                               char const* what) {
    const GLenum gl_usage = ToGLUsage(usage);
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    ClearPendingGLErrors();
    glad_glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data, gl_usage);
    if (GLRanOutOfMemory()) {
        throw OutOfMemoryError(std::string(what) + " of " + ByteCountText(bytes) +
                               " could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
    }
}

// New storage of `bytes` bytes for `buffer`, which holds `size` bytes, filled
// from `data` when not null; `size` then reads `bytes`. A failed allocation
// frees the old storage in GL, so the old contents are copied aside first and
// put back when GL runs out of memory: the buffer is then as it was (or, if
// even that fails, empty, and `size` 0), and OutOfMemoryError is thrown.
inline void ReallocateBufferData(GLuint buffer, unsigned int& size, unsigned int bytes, void const* data,
                                 eBufferUsage usage, char const* what) {
    const GLenum gl_usage = ToGLUsage(usage);
    const GLName saved = size > 0 ? CopyOfBuffer(buffer, size, what) : GLName();
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    ClearPendingGLErrors();
    glad_glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data, gl_usage);
    if (!GLRanOutOfMemory()) {
        size = bytes;
        return;
    }
    const std::string failure = std::string(what) + " to " + ByteCountText(bytes) +
                                " failed: OpenGL is out of memory (GL_OUT_OF_MEMORY); the buffer ";
    glad_glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), nullptr, gl_usage);
    if (GLRanOutOfMemory()) {
        size = 0;
        glad_glBufferData(GL_COPY_WRITE_BUFFER, 0, nullptr, gl_usage);
        throw OutOfMemoryError(failure + "lost its old storage too and is now empty");
    }
    if (saved) {
        ScopedBufferBinding source(saved.get(), {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING});
        CopyBoundBuffer(size);
    }
    throw OutOfMemoryError(failure + "keeps its " + ByteCountText(size) + " and their contents");
}

// Overwrites the first `bytes` bytes of `buffer`'s existing storage.
inline void WriteBufferData(GLuint buffer, std::size_t bytes, void const* data) {
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace renderer

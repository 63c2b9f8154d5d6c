#pragma once

// The one checked path for allocating GL storage (buffers, textures,
// renderbuffers). GL reports a failed allocation only as GL_OUT_OF_MEMORY in
// its error queue, and three things can hide it:
//  - errors still pending from earlier calls: drivers may keep only the first
//    error until it is read (Mesa does), so they are cleared first, with a
//    bound, because a lost context may report an error on every call;
//  - glad's debug wrappers (RENDERER_GL_DEBUG=1): their logging reads the
//    error before we do, so the allocating call and the error reads go to the
//    driver directly, through the glad_gl* pointers, never the gl* macros;
//  - pixel-store state left by other code: a bound pixel-unpack buffer turns
//    a null (or any) pixel pointer into an offset into that buffer, so image
//    storage is allocated inside ScopedPackedUnpack.
//
// How a caller allocates:
//   - image storage: bind the texture to GL_TEXTURE_2D (ScopedTextureBinding),
//     then AllocateTextureImage2D(what, ...);
//   - renderbuffer storage: AllocateRenderbufferStorage(what, name, ...);
//   - anything else: CheckedGLAllocation(what, bytes, [&] { glad_glXxx(...); }),
//     with the call inside the lambda written with the glad_ prefix.
// `what` names the object ("RenderTarget colour of 640 x 480 pixels"); a
// failure throws OutOfMemoryError (MemoryError in Python) naming it and the
// byte count. The caller keeps its object as it was before the request.

#include <cstddef>
#include <string>
#include <utility>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "renderer/gl/out_of_memory_error.hpp"

namespace renderer {

// How many errors a drain reads at most: GL has one flag per error kind.
constexpr int kMaxPendingGLErrors = 8;

inline void ClearPendingGLErrors() {
    for (int i = 0; i < kMaxPendingGLErrors && glad_glGetError() != GL_NO_ERROR; ++i) {
    }
}

// True when the calls since ClearPendingGLErrors ran out of memory; reads
// (and so clears) every error they left.
inline bool GLRanOutOfMemory() {
    bool out_of_memory = false;
    for (int i = 0; i < kMaxPendingGLErrors; ++i) {
        const GLenum error = glad_glGetError();
        if (error == GL_NO_ERROR) break;
        out_of_memory = out_of_memory || error == GL_OUT_OF_MEMORY;
    }
    return out_of_memory;
}

// The first error the calls since ClearPendingGLErrors left (GL_NO_ERROR for
// none); reads, and so clears, every error they left.
inline GLenum TakeGLError() {
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < kMaxPendingGLErrors; ++i) {
        const GLenum error = glad_glGetError();
        if (error == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = error;
    }
    return first;
}

inline std::string GLErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error " + std::to_string(error);
    }
}

inline std::string ByteCountText(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

[[noreturn]] inline void ThrowGLOutOfMemory(std::string const& what, std::size_t bytes) {
    throw OutOfMemoryError(what + " (" + ByteCountText(bytes) +
                           ") could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
}

// Runs `allocate` (which must call GL through glad_gl* pointers) between a
// drain of pending errors and the check; throws OutOfMemoryError naming
// `what` and `bytes` when GL ran out of memory.
template <typename Allocate>
void CheckedGLAllocation(std::string const& what, std::size_t bytes, Allocate&& allocate) {
    ClearPendingGLErrors();
    std::forward<Allocate>(allocate)();
    if (GLRanOutOfMemory()) ThrowGLOutOfMemory(what, bytes);
}

// Level 0 of the texture bound to GL_TEXTURE_2D, from tightly packed client
// `pixels` (or uninitialised when null), whatever unpack state others left.
inline void AllocateTextureImage2D(std::string const& what, std::size_t bytes, GLint internal_format, GLsizei width,
                                   GLsizei height, GLenum format, GLenum type, void const* pixels) {
    ScopedPackedUnpack unpack;
    CheckedGLAllocation(what, bytes, [&] {
        glad_glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, pixels);
    });
}

// Storage of renderbuffer `name` (bound for the call, the caller's binding put
// back); `samples` 0 for a single-sampled one.
inline void AllocateRenderbufferStorage(std::string const& what, std::size_t bytes, GLuint name, GLsizei samples,
                                        GLenum internal_format, GLsizei width, GLsizei height) {
    ScopedRenderbufferBinding binding(name);
    CheckedGLAllocation(what, bytes, [&] {
        glad_glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal_format, width, height);
    });
}

}  // namespace renderer

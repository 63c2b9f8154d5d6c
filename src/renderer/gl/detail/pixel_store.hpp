#pragma once

// Pixel transfers between GL and client memory move tightly packed rows,
// whatever pixel-store state (alignment, row length, skips, a bound pixel
// buffer that would turn the pointer into an offset) others left: the state
// is set for a scope and put back afterwards.

#include <cstddef>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

template <GLenum Alignment, GLenum RowLength, GLenum SkipRows, GLenum SkipPixels, GLenum Buffer, GLenum BufferBinding>
class ScopedTightPixelStore {
public:
    ScopedTightPixelStore() {
        for (std::size_t i = 0; i < kCount; ++i) glGetIntegerv(kParameters[i], &m_saved[i]);
        glGetIntegerv(BufferBinding, &m_saved_buffer);
        glBindBuffer(Buffer, 0);
        glPixelStorei(Alignment, 1);
        glPixelStorei(RowLength, 0);
        glPixelStorei(SkipRows, 0);
        glPixelStorei(SkipPixels, 0);
    }
    ~ScopedTightPixelStore() {
        for (std::size_t i = 0; i < kCount; ++i) glPixelStorei(kParameters[i], m_saved[i]);
        glBindBuffer(Buffer, static_cast<GLuint>(m_saved_buffer));
    }

    ScopedTightPixelStore(const ScopedTightPixelStore&) = delete;
    ScopedTightPixelStore& operator=(const ScopedTightPixelStore&) = delete;

private:
    static constexpr std::size_t kCount = 4;
    static constexpr GLenum kParameters[kCount] = {Alignment, RowLength, SkipRows, SkipPixels};
    GLint m_saved[kCount] = {};
    GLint m_saved_buffer = 0;
};

// Uploads (glTexImage2D, glTexSubImage2D) read tightly packed client rows.
using ScopedPackedUnpack =
    ScopedTightPixelStore<GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                          GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING>;

// Readbacks (glReadPixels) write tightly packed client rows.
using ScopedPackedPack = ScopedTightPixelStore<GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                               GL_PACK_SKIP_PIXELS, GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING>;

// GL_MESA_pack_invert: glReadPixels writes the rows top to bottom itself, at
// no cost beyond the read. Not in glad's table (an extension we do not load).
constexpr GLenum kPackInvertMesa = 0x8758;

// Rows written top to bottom by glReadPixels for a scope when `invert` (the
// context has GL_MESA_pack_invert); the caller's setting, whatever it was, is
// put back afterwards.
class ScopedPackInvert {
public:
    explicit ScopedPackInvert(bool invert) : m_invert(invert) {
        if (!m_invert) return;
        glGetIntegerv(kPackInvertMesa, &m_saved);
        glPixelStorei(kPackInvertMesa, GL_TRUE);
    }
    ~ScopedPackInvert() {
        if (m_invert) glPixelStorei(kPackInvertMesa, m_saved);
    }

    ScopedPackInvert(const ScopedPackInvert&) = delete;
    ScopedPackInvert& operator=(const ScopedPackInvert&) = delete;

private:
    bool m_invert;
    GLint m_saved = GL_FALSE;
};

}  // namespace renderer

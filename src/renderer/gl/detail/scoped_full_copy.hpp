#pragma once

// A framebuffer copy (glBlitFramebuffer: a resolve, a blit) moves every pixel
// unchanged whatever the caller left on: the scissor test would clip it,
// rasterizer discard would drop it, write masks would keep channels out, and
// GL_FRAMEBUFFER_SRGB would re-encode the values it moves. All of that is
// lifted for a scope and put back as it was.

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/scoped_full_clear.hpp"

namespace renderer {

class ScopedFullCopy {
public:
    ScopedFullCopy() : m_srgb(glIsEnabled(GL_FRAMEBUFFER_SRGB)) {
        if (m_srgb) glDisable(GL_FRAMEBUFFER_SRGB);
    }
    ~ScopedFullCopy() {
        if (m_srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    }

    ScopedFullCopy(const ScopedFullCopy&) = delete;
    ScopedFullCopy& operator=(const ScopedFullCopy&) = delete;

private:
    ScopedFullClear m_unmasked;
    GLboolean m_srgb;
};

}  // namespace renderer

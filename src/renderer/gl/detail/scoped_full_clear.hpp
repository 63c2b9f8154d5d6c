#pragma once

// A clear reaches every pixel whatever write masks (colour, depth, stencil), scissor and rasterizer
// discard the frame (or other GL code) left on: they are lifted for a scope
// and put back as they were.

#include "gl/detail/gl_loader.hpp"

namespace renderer {

class ScopedFullClear {
public:
    ScopedFullClear() {
        m_scissor = glIsEnabled(GL_SCISSOR_TEST);
        m_discard = glIsEnabled(GL_RASTERIZER_DISCARD);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_color_mask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depth_mask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &m_stencil_mask);
        if (m_scissor) glDisable(GL_SCISSOR_TEST);
        if (m_discard) glDisable(GL_RASTERIZER_DISCARD);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
    }
    ~ScopedFullClear() {
        if (m_scissor) glEnable(GL_SCISSOR_TEST);
        if (m_discard) glEnable(GL_RASTERIZER_DISCARD);
        glColorMask(m_color_mask[0], m_color_mask[1], m_color_mask[2], m_color_mask[3]);
        glDepthMask(m_depth_mask);
        glStencilMask(static_cast<GLuint>(m_stencil_mask));
    }

    ScopedFullClear(const ScopedFullClear&) = delete;
    ScopedFullClear& operator=(const ScopedFullClear&) = delete;

private:
    GLboolean m_scissor = GL_FALSE;
    GLboolean m_discard = GL_FALSE;
    GLboolean m_color_mask[4] = {};
    GLboolean m_depth_mask = GL_TRUE;
    GLint m_stencil_mask = ~0;
};

}  // namespace renderer

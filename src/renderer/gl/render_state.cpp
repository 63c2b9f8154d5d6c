#include "renderer/gl/render_state.hpp"

#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer {

namespace {

void SetCapability(GLenum capability, bool enabled) {
    GLContext::RequireCurrent();
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void CheckExtents(char const* what, int width, int height) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument(std::string(what) + " of " + std::to_string(width) + " x " +
                                    std::to_string(height) + ": extents must not be negative");
    }
}

}  // namespace

void SetDepthTest(bool enabled) {
    SetCapability(GL_DEPTH_TEST, enabled);
    if (enabled) glDepthFunc(GL_LESS);
}

void SetBlend(bool enabled) {
    SetCapability(GL_BLEND, enabled);
    if (!enabled) return;
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void SetCullFace(bool enabled) {
    SetCapability(GL_CULL_FACE, enabled);
    if (!enabled) return;
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
}

void SetViewport(int x, int y, int width, int height) {
    GLContext::RequireCurrent();
    CheckExtents("viewport", width, height);
    GLint max_dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, max_dims);
    if (width > max_dims[0] || height > max_dims[1]) {
        throw std::invalid_argument("viewport of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is larger than this OpenGL context allows (" + std::to_string(max_dims[0]) +
                                    " x " + std::to_string(max_dims[1]) + ")");
    }
    glViewport(x, y, width, height);
}

void SetScissor(bool enabled, int x, int y, int width, int height) {
    if (enabled) CheckExtents("scissor rectangle", width, height);
    SetCapability(GL_SCISSOR_TEST, enabled);
    if (enabled) glScissor(x, y, width, height);
}

}  // namespace renderer

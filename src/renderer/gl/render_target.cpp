#include "renderer/gl/render_target.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/scoped_full_clear.hpp"
#include "renderer/gl/readback.hpp"

namespace renderer {

namespace {

void DeleteFramebuffer(unsigned int name) { glDeleteFramebuffers(1, &name); }
void DeleteRenderbuffer(unsigned int name) { glDeleteRenderbuffers(1, &name); }

GLName CreateFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return GLName(name, &DeleteFramebuffer);
}

GLint Limit(GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

GLenum ColorRenderbufferFormat(eColorFormat format) {
    switch (format) {
        case eColorFormat::RGBA8:
            return GL_RGBA8;
        case eColorFormat::RGBA16F:
            return GL_RGBA16F;
        case eColorFormat::RGBA32F:
            return GL_RGBA32F;
    }
    throw std::invalid_argument("unknown colour format " + std::to_string(static_cast<int>(format)) +
                                ": use rgba8, rgba16f or rgba32f");
}

// Storage for a renderbuffer of `pixel_bytes` per sample; GL running out of
// memory throws OutOfMemoryError naming `what` and the size.
GLName CreateRenderbuffer(char const* what, int samples, GLenum format, int width, int height,
                          std::size_t pixel_bytes) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    GLName owned(name, &DeleteRenderbuffer);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(std::max(samples, 1)) * pixel_bytes;
    AllocateRenderbufferStorage(std::string("RenderTarget ") + what + " of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels",
                                bytes, name, samples, format, width, height);
    return owned;
}

// Binds a framebuffer to both targets for a scope, then restores both.
class ScopedFramebufferBinding {
public:
    explicit ScopedFramebufferBinding(GLuint framebuffer) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ScopedFramebufferBinding(GLuint read, GLuint draw) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    }
    ~ScopedFramebufferBinding() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_read));
    }

    ScopedFramebufferBinding(const ScopedFramebufferBinding&) = delete;
    ScopedFramebufferBinding& operator=(const ScopedFramebufferBinding&) = delete;

private:
    GLint m_draw = 0;
    GLint m_read = 0;
};

constexpr GLenum kDepthFormat = GL_DEPTH_COMPONENT32F;

}  // namespace

RenderTarget::RenderTarget(int width, int height, int samples, eColorFormat format, bool depth)
    : m_width(width), m_height(height), m_samples(samples), m_format(format), m_depth(depth) {
    GLContext::RequireCurrent();
    ColorRenderbufferFormat(format);
    CheckLimits();
    CreateAttachments();
}

void RenderTarget::CheckLimits() const {
    const GLint max_size = std::min(Limit(GL_MAX_RENDERBUFFER_SIZE), Limit(GL_MAX_TEXTURE_SIZE));
    if (m_width < 1 || m_height < 1 || m_width > max_size || m_height > max_size) {
        throw std::invalid_argument("RenderTarget of " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                                    " pixels: each side must be 1 .. " + std::to_string(max_size) +
                                    " (GL_MAX_RENDERBUFFER_SIZE of this OpenGL context)");
    }
    const GLint max_samples = Limit(GL_MAX_SAMPLES);
    if (m_samples < 0 || m_samples > max_samples) {
        throw std::invalid_argument("RenderTarget with " + std::to_string(m_samples) +
                                    " samples: this OpenGL context takes 0 (no multisampling) .. " +
                                    std::to_string(max_samples) + " (GL_MAX_SAMPLES)");
    }
}

void RenderTarget::CreateAttachments() {
    m_color_texture = std::make_shared<Texture>(m_width, m_height, m_format);
    m_framebuffer = CreateFramebuffer();
    if (m_depth) m_depth_buffer = CreateRenderbuffer("depth", 0, kDepthFormat, m_width, m_height, 4);
    {
        ScopedFramebufferBinding binding(m_framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color_texture->GetOpenGLId(), 0);
        if (m_depth) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth_buffer.get());
        }
        CheckComplete(m_framebuffer.get());
    }
    if (m_samples == 0) return;

    m_multisample_framebuffer = CreateFramebuffer();
    m_multisample_color = CreateRenderbuffer("multisampled colour", m_samples, ColorRenderbufferFormat(m_format),
                                             m_width, m_height, GetColorPixelBytes());
    if (m_depth) {
        m_multisample_depth = CreateRenderbuffer("multisampled depth", m_samples, kDepthFormat, m_width, m_height, 4);
    }
    ScopedFramebufferBinding binding(m_multisample_framebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_multisample_color.get());
    if (m_depth) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_multisample_depth.get());
    }
    CheckComplete(m_multisample_framebuffer.get());
}

// Expects `framebuffer` bound to GL_FRAMEBUFFER.
void RenderTarget::CheckComplete(unsigned int framebuffer) const {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%04x", status);
        throw std::runtime_error("RenderTarget (" + ToString() + "): the driver cannot render into framebuffer " +
                                 std::to_string(framebuffer) + " (status " + code +
                                 "); try another colour format or fewer samples");
    }
}

unsigned int RenderTarget::DrawFramebuffer() const {
    return m_samples > 0 ? m_multisample_framebuffer.get() : m_framebuffer.get();
}

std::size_t RenderTarget::GetColorPixelBytes() const {
    return PixelReadBytes(m_format == eColorFormat::RGBA8 ? ePixelRead::RGBA_UINT_8 : ePixelRead::RGBA_FLOAT_32);
}

void RenderTarget::Begin() {
    RequireUsable();
    if (!m_active) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_saved_draw_framebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_saved_read_framebuffer);
        glGetIntegerv(GL_VIEWPORT, m_saved_viewport);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
    glViewport(0, 0, m_width, m_height);
    Clear();
    m_active = true;
    m_unresolved = m_samples > 0;
}

void RenderTarget::Clear() {
    ScopedFullClear full;
    glClearBufferfv(GL_COLOR, 0, m_clear_color.data());
    if (m_depth) {
        const GLfloat far_depth = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &far_depth);
    }
}

void RenderTarget::End() {
    RequireUsable();
    if (!m_active) {
        throw std::runtime_error("RenderTarget.End() was called without Begin()");
    }
    Resolve();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_saved_draw_framebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_saved_read_framebuffer));
    glViewport(m_saved_viewport[0], m_saved_viewport[1], m_saved_viewport[2], m_saved_viewport[3]);
    m_active = false;
    m_color_texture->RefreshMipmaps();
}

void RenderTarget::Resolve() {
    // Between Begin() and End() every draw may have changed the samples.
    if (m_samples == 0 || (!m_unresolved && !m_active)) return;
    ScopedFramebufferBinding binding(m_multisample_framebuffer.get(), m_framebuffer.get());
    const GLbitfield buffers = GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0u);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, buffers, GL_NEAREST);
    m_unresolved = false;
}

void RenderTarget::ReadColor(void* out, std::size_t bytes) {
    RequireUsable();
    const auto kind = m_format == eColorFormat::RGBA8 ? ePixelRead::RGBA_UINT_8 : ePixelRead::RGBA_FLOAT_32;
    const std::size_t needed =
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * PixelReadBytes(kind);
    if (bytes != needed) {
        throw std::invalid_argument("RenderTarget colour of " + std::to_string(m_width) + " x " +
                                    std::to_string(m_height) + " pixels needs " + std::to_string(needed) +
                                    " bytes, the destination has " + std::to_string(bytes));
    }
    Resolve();
    ReadFramebuffer(m_framebuffer.get(), m_width, m_height, kind, out, bytes);
}

void RenderTarget::ReadDepth(float* out, std::size_t bytes) {
    RequireUsable();
    if (!m_depth) {
        throw std::runtime_error("RenderTarget has no depth buffer: make it with depth=True to read depth");
    }
    Resolve();
    ReadFramebuffer(m_framebuffer.get(), m_width, m_height, ePixelRead::DEPTH_FLOAT_32, out, bytes);
}

std::string RenderTarget::ToString() const {
    return "RenderTarget(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", samples=" + std::to_string(m_samples) + ", color_format=" + renderer::ToString(m_format) +
           ", depth=" + (m_depth ? "True" : "False") + ")";
}

}  // namespace renderer

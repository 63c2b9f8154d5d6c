#include "renderer/gl/render_target.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_constant_names.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "gl/detail/scoped_full_clear.hpp"
#include "gl/detail/texture_limits.hpp"
#include "renderer/gl/out_of_memory_error.hpp"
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

PixelFormat const& DepthFormatOf(eDepthAttachment depth) {
    switch (depth) {
        case eDepthAttachment::STENCIL:
            return PixelFormatNamed("depth24_stencil8");
        case eDepthAttachment::FLOAT_STENCIL:
            return PixelFormatNamed("depth32f_stencil8");
        case eDepthAttachment::NONE:
        case eDepthAttachment::RENDERBUFFER:
        case eDepthAttachment::TEXTURE:
            break;
    }
    return PixelFormatNamed("depth32f");
}

GLenum DepthAttachmentPoint(eDepthAttachment depth) {
    return DepthFormatOf(depth).HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Storage for a renderbuffer through the checked allocation path, inside the
// tight unpack scope like every texture allocation; GL running out of memory
// throws OutOfMemoryError naming the size, multisampled or not.
GLName CreateRenderbuffer(int samples, PixelFormat const& format, int width, int height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    GLName owned(name, &DeleteRenderbuffer);
    ScopedRenderbufferBinding binding(name);
    bool out_of_memory = false;
    {
        ScopedPackedUnpack unpack;
        ClearPendingGLErrors();
        glad_glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format.internal_format, width, height);
        out_of_memory = GLRanOutOfMemory();
        // Mesa may leave a multisampled renderbuffer without storage and report no error.
        GLint made_width = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &made_width);
        out_of_memory = out_of_memory || made_width != width;
    }
    if (out_of_memory) {
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(std::max(samples, 1)) * format.PixelBytes();
        throw OutOfMemoryError("RenderTarget attachment of " + std::to_string(width) + " x " + std::to_string(height) +
                               " " + format.name + " pixels with " + std::to_string(samples) + " samples (" +
                               ByteCountText(bytes) +
                               ") could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
    }
    return owned;
}

// Draws go to every colour attachment, in order.
void SetDrawBuffers(std::size_t count) {
    std::vector<GLenum> buffers(count);
    for (std::size_t i = 0; i < count; ++i) buffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    glDrawBuffers(static_cast<GLsizei>(count), buffers.data());
}

bool BlitCompatible(PixelFormat const& a, PixelFormat const& b) {
    auto kind = [](PixelFormat const& f) { return f.IsInteger() ? f.sampled_as : eSampledAs::FLOAT; };
    return kind(a) == kind(b);
}

// What the renderer Texture view of an attachment says it holds.
std::shared_ptr<TextureData> DescriptionOf(PixelFormat const& format, int width, int height) {
    const eStorageType storage = format.sampled_as == eSampledAs::NORMALIZED && format.scalar == eScalarType::UINT_8
                                     ? eStorageType::UINT_8
                                 : format.IsInteger() ? eStorageType::UINT_32
                                                      : eStorageType::FLOAT_32;
    return std::make_shared<TextureData>(width, height, format.channels, storage);
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int samples, std::vector<PixelFormat const*> const& formats,
                           eDepthAttachment depth)
    : m_width(width), m_height(height), m_samples(samples), m_formats(formats), m_depth(depth) {
    GLContext::RequireCurrent();
    CheckLimits();
    CreateAttachments();
}

void RenderTarget::CheckLimits() const {
    if (m_formats.empty()) throw std::invalid_argument("RenderTarget needs at least one colour format");
    const auto max_attachments =
        static_cast<std::size_t>(std::min(Limit(GL_MAX_COLOR_ATTACHMENTS), Limit(GL_MAX_DRAW_BUFFERS)));
    if (m_formats.size() > max_attachments) {
        throw std::invalid_argument("RenderTarget with " + std::to_string(m_formats.size()) +
                                    " colour attachments: this OpenGL context takes 1 .. " +
                                    std::to_string(max_attachments) + " (GL_MAX_COLOR_ATTACHMENTS)");
    }
    for (auto const* format : m_formats) {
        if (format == nullptr || format->IsDepth()) {
            throw std::invalid_argument(std::string("RenderTarget colour format '") + (format ? format->name : "none") +
                                        "' is a depth format: ask for depth with depth=True, 'texture' or 'stencil'");
        }
    }
    CheckTextureExtents("RenderTarget", eTextureKind::TEXTURE_2D, m_width, m_height, 1, 1, true);
    const GLint max_samples = Limit(GL_MAX_SAMPLES);
    if (m_samples < 0 || m_samples > max_samples) {
        throw std::invalid_argument("RenderTarget with " + std::to_string(m_samples) +
                                    " samples: this OpenGL context takes 0 (no multisampling) .. " +
                                    std::to_string(max_samples) + " (GL_MAX_SAMPLES)");
    }
    if (m_samples > 0) {
        const GLint max_integer = Limit(GL_MAX_INTEGER_SAMPLES);
        for (auto const* format : m_formats) {
            if (format->IsInteger() && m_samples > max_integer) {
                throw std::invalid_argument("RenderTarget with " + std::to_string(m_samples) + " samples of '" +
                                            format->name + "': integer formats take up to " +
                                            std::to_string(max_integer) + " (GL_MAX_INTEGER_SAMPLES)");
            }
        }
    }
}

void RenderTarget::CreateAttachments() {
    for (auto const* format : m_formats) {
        auto texture = std::make_shared<Texture2D>(m_width, m_height, *format, nullptr, false);
        texture->SetWrap(0, "clamp_to_edge");
        texture->SetWrap(1, "clamp_to_edge");
        m_color_textures.push_back(std::move(texture));
    }
    m_color_texture_view = std::make_shared<Texture>(m_color_textures[0], m_color_textures[0]->GetOpenGLId(),
                                                     DescriptionOf(*m_formats[0], m_width, m_height));
    if (m_depth == eDepthAttachment::TEXTURE) {
        m_depth_texture = std::make_shared<Texture2D>(m_width, m_height, DepthFormatOf(m_depth), nullptr, false);
        m_depth_texture->SetMinFilter("nearest");
        m_depth_texture->SetMagFilter("nearest");
        m_depth_texture->SetWrap(0, "clamp_to_edge");
        m_depth_texture->SetWrap(1, "clamp_to_edge");
    } else if (HasDepth()) {
        m_depth_buffer = CreateRenderbuffer(0, DepthFormatOf(m_depth), m_width, m_height);
    }
    m_framebuffer = CreateFramebuffer();
    {
        ScopedFramebufferBinding binding(m_framebuffer.get(), kDrawFramebuffer);
        for (std::size_t i = 0; i < m_color_textures.size(); ++i) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D,
                                   m_color_textures[i]->GetOpenGLId(), 0);
        }
        if (m_depth_texture) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                   m_depth_texture->GetOpenGLId(), 0);
        } else if (HasDepth()) {
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, DepthAttachmentPoint(m_depth), GL_RENDERBUFFER,
                                      m_depth_buffer.get());
        }
        SetDrawBuffers(m_formats.size());
        CheckComplete(m_framebuffer.get());
    }
    if (m_samples > 0) CreateMultisampleAttachments();
}

void RenderTarget::CreateMultisampleAttachments() {
    m_multisample_framebuffer = CreateFramebuffer();
    for (auto const* format : m_formats) {
        m_multisample_colors.push_back(CreateRenderbuffer(m_samples, *format, m_width, m_height));
    }
    if (HasDepth()) m_multisample_depth = CreateRenderbuffer(m_samples, DepthFormatOf(m_depth), m_width, m_height);
    ScopedFramebufferBinding binding(m_multisample_framebuffer.get(), kDrawFramebuffer);
    for (std::size_t i = 0; i < m_multisample_colors.size(); ++i) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                  m_multisample_colors[i].get());
    }
    if (HasDepth()) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, DepthAttachmentPoint(m_depth), GL_RENDERBUFFER,
                                  m_multisample_depth.get());
    }
    SetDrawBuffers(m_formats.size());
    CheckComplete(m_multisample_framebuffer.get());
}

// Expects `framebuffer` bound to GL_DRAW_FRAMEBUFFER.
void RenderTarget::CheckComplete(unsigned int framebuffer) const {
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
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

PixelFormat const& RenderTarget::GetColorFormat(std::size_t attachment) const {
    CheckAttachment(static_cast<int>(std::min<std::size_t>(attachment, 1u << 30)));
    return *m_formats[attachment];
}

eScalarType RenderTarget::GetReadScalar(std::size_t attachment) const {
    const eScalarType scalar = GetColorFormat(attachment).scalar;
    return scalar == eScalarType::FLOAT_16 ? eScalarType::FLOAT_32 : scalar;
}

std::size_t RenderTarget::GetReadPixelBytes(std::size_t attachment) const {
    return ColorRead(GetColorFormat(attachment)).pixel_bytes;
}

void RenderTarget::CheckAttachment(int attachment) const {
    if (attachment < 0 || static_cast<std::size_t>(attachment) >= m_formats.size()) {
        throw std::invalid_argument("RenderTarget has colour attachments 0 .. " + std::to_string(m_formats.size() - 1) +
                                    ", not " + std::to_string(attachment));
    }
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
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const auto buffer = static_cast<GLint>(i);
        const float* c = m_clear_color.data();
        switch (m_formats[i]->sampled_as) {
            case eSampledAs::SIGNED_INTEGER: {
                const GLint values[4] = {static_cast<GLint>(c[0]), static_cast<GLint>(c[1]), static_cast<GLint>(c[2]),
                                         static_cast<GLint>(c[3])};
                glClearBufferiv(GL_COLOR, buffer, values);
                break;
            }
            case eSampledAs::UNSIGNED_INTEGER: {
                const GLuint values[4] = {
                    static_cast<GLuint>(std::max(c[0], 0.0f)), static_cast<GLuint>(std::max(c[1], 0.0f)),
                    static_cast<GLuint>(std::max(c[2], 0.0f)), static_cast<GLuint>(std::max(c[3], 0.0f))};
                glClearBufferuiv(GL_COLOR, buffer, values);
                break;
            }
            default:
                glClearBufferfv(GL_COLOR, buffer, c);
        }
    }
    if (HasStencil()) {
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
    } else if (HasDepth()) {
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
    for (auto const& texture : m_color_textures) texture->RefreshMipmaps();
    m_color_texture_view->RefreshMipmaps();
}

// Each attachment through its own read and draw buffer; depth (and stencil) with the first.
void RenderTarget::Resolve() {
    // Between Begin() and End() every draw may have changed the samples.
    if (m_samples == 0 || (!m_unresolved && !m_active)) return;
    ScopedFramebufferBinding read(m_multisample_framebuffer.get(), kReadFramebuffer);
    ScopedFramebufferBinding draw(m_framebuffer.get(), kDrawFramebuffer);
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const auto buffer = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        glReadBuffer(buffer);
        glDrawBuffers(1, &buffer);
        GLbitfield mask = GL_COLOR_BUFFER_BIT;
        if (i == 0 && HasDepth()) mask |= GL_DEPTH_BUFFER_BIT;
        if (i == 0 && HasStencil()) mask |= GL_STENCIL_BUFFER_BIT;
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, mask, GL_NEAREST);
    }
    SetDrawBuffers(m_formats.size());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    m_unresolved = false;
}

void RenderTarget::ReadColor(int attachment, void* out, std::size_t bytes, eRowOrder rows) {
    RequireUsable();
    CheckAttachment(attachment);
    const PixelRead how = ColorRead(*m_formats[static_cast<std::size_t>(attachment)]);
    const std::size_t needed = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * how.pixel_bytes;
    if (bytes != needed) {
        throw std::invalid_argument("RenderTarget colour of " + std::to_string(m_width) + " x " +
                                    std::to_string(m_height) + " pixels needs " + std::to_string(needed) +
                                    " bytes, the destination has " + std::to_string(bytes));
    }
    Resolve();
    ReadFramebuffer(m_framebuffer.get(), static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + attachment), m_width, m_height, how,
                    out, bytes, rows);
}

void RenderTarget::ReadDepth(float* out, std::size_t bytes) {
    RequireUsable();
    if (!HasDepth()) {
        throw std::runtime_error("RenderTarget has no depth buffer: make it with depth=True to read depth");
    }
    Resolve();
    ReadFramebuffer(m_framebuffer.get(), 0, m_width, m_height, DepthRead(), out, bytes);
}

void RenderTarget::BlitTo(RenderTarget& destination, std::string const& filter) {
    RequireUsable();
    destination.RequireUsable();
    const GLenum gl_filter = ConstantNamed("blit filter", filter, kBlitFilters);
    if (destination.m_samples > 0) {
        throw std::invalid_argument("blit: the destination is multisampled (" + destination.ToString() +
                                    "); blit into a target with samples=0");
    }
    const std::size_t pairs = std::min(m_formats.size(), destination.m_formats.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (!BlitCompatible(*m_formats[i], *destination.m_formats[i])) {
            throw std::invalid_argument(std::string("blit: attachment ") + std::to_string(i) + " is '" +
                                        m_formats[i]->name + "' here and '" + destination.m_formats[i]->name +
                                        "' there: integer and other formats cannot be copied into each other");
        }
        if (m_formats[i]->IsInteger() && gl_filter != GL_NEAREST) {
            throw std::invalid_argument(std::string("blit: integer format '") + m_formats[i]->name +
                                        "' copies with filter='nearest' only");
        }
    }
    Resolve();
    const bool depth = gl_filter == GL_NEAREST && HasDepth() && m_depth == destination.m_depth;
    ScopedFramebufferBinding read(m_framebuffer.get(), kReadFramebuffer);
    ScopedFramebufferBinding draw(destination.m_framebuffer.get(), kDrawFramebuffer);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto buffer = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        glReadBuffer(buffer);
        glDrawBuffers(1, &buffer);
        GLbitfield mask = GL_COLOR_BUFFER_BIT;
        if (i == 0 && depth) mask |= GL_DEPTH_BUFFER_BIT | (HasStencil() ? GL_STENCIL_BUFFER_BIT : 0u);
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, destination.m_width, destination.m_height, mask, gl_filter);
    }
    SetDrawBuffers(destination.m_formats.size());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    destination.m_unresolved = false;
    for (auto const& texture : destination.m_color_textures) texture->RefreshMipmaps();
}

void RenderTarget::BlitToWindow(int width, int height, std::string const& filter) {
    RequireUsable();
    const GLenum gl_filter = ConstantNamed("blit filter", filter, kBlitFilters);
    if (m_formats[0]->IsInteger()) {
        throw std::invalid_argument(std::string("blit: integer format '") + m_formats[0]->name +
                                    "' cannot be copied to a window");
    }
    Resolve();
    ScopedFramebufferBinding read(m_framebuffer.get(), kReadFramebuffer);
    ScopedFramebufferBinding draw(0, kDrawFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, gl_filter);
}

std::string RenderTarget::DepthText() const {
    switch (m_depth) {
        case eDepthAttachment::NONE:
            return "False";
        case eDepthAttachment::RENDERBUFFER:
            return "True";
        case eDepthAttachment::TEXTURE:
            return "'texture'";
        case eDepthAttachment::STENCIL:
            return "'stencil'";
        case eDepthAttachment::FLOAT_STENCIL:
            return "'depth32f_stencil8'";
    }
    return "unknown";
}

std::string RenderTarget::ToString() const {
    std::string formats;
    for (auto const* format : m_formats) formats += (formats.empty() ? "'" : ", '") + std::string(format->name) + "'";
    if (m_formats.size() != 1) formats = "[" + formats + "]";
    return "RenderTarget(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", samples=" + std::to_string(m_samples) + ", color_format=" + formats + ", depth=" + DepthText() + ")";
}

void RenderTarget::Release() {
    if (m_framebuffer.Released()) return;
    if (m_active) End();
    for (auto const& texture : m_color_textures) texture->Release();
    if (m_depth_texture) m_depth_texture->Release();
    if (m_color_texture_view) m_color_texture_view->Release();
    for (auto& name : m_multisample_colors) name.Release();
    m_multisample_depth.Release();
    m_multisample_framebuffer.Release();
    m_depth_buffer.Release();
    m_framebuffer.Release();
}

}  // namespace renderer

/*
 * Builds and drives an offscreen framebuffer. One constructor makes its own 2D colour textures and
 * a depth renderbuffer or texture and, when samples is above 0, a second framebuffer of
 * multisampled renderbuffers that draws go to; the other attaches the caller's textures and never
 * multisamples. Begin saves the caller's bindings and viewport, binds the draw framebuffer and
 * clears it; End resolves samples into the textures, restores the bindings and refreshes mipmaps.
 * Reads and blits resolve first and then read the single-sample framebuffer, rows counted from the
 * top. Release frees every GL object the target made, leaving the caller's textures alone.
 */
#include "renderer/gl/render_target.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_constant_names.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "gl/detail/scoped_full_clear.hpp"
#include "gl/detail/scoped_full_copy.hpp"
#include "gl/detail/texture_limits.hpp"
#include "renderer/gl/out_of_memory_error.hpp"
#include "renderer/gl/readback.hpp"

namespace renderer {

namespace {

void DeleteFramebuffer(unsigned int name) { glDeleteFramebuffers(1, &name); }
void DeleteRenderbuffer(unsigned int name) { glDeleteRenderbuffers(1, &name); }

// The new name is handed to GLName with DeleteFramebuffer as its deleter.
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

// STENCIL gives a 24-bit depth with 8-bit stencil and FLOAT_STENCIL a 32-bit float depth with
// stencil; every other kind, NONE included, falls through to depth32f, so callers check
// HasDepthBuffer before asking.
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

bool HasDepthBuffer(eDepthAttachment depth) { return depth != eDepthAttachment::NONE; }

GLenum DepthAttachmentPoint(PixelFormat const& format) {
    // A format with stencil goes to the combined point so one attachment carries both planes.
    return format.HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

char const* FramebufferStatusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
            return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "GL_FRAMEBUFFER_UNSUPPORTED";
        default:
            // Any code not listed, such as GL_FRAMEBUFFER_UNDEFINED, reads as "incomplete".
            return "incomplete";
    }
}

// Storage for a renderbuffer through the checked allocation path, inside the
// tight unpack scope like every texture allocation; GL running out of memory
// throws OutOfMemoryError naming the size, multisampled or not.
GLName CreateRenderbuffer(int samples, PixelFormat const& format, int width, int height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    // Owned before storage is requested, so the throw below still deletes the name.
    GLName owned(name, &DeleteRenderbuffer);
    ScopedRenderbufferBinding binding(name);
    bool out_of_memory = false;
    {
        ScopedPackedUnpack unpack;
        // Errors left by earlier calls are dropped so the check below sees only this allocation.
        ClearPendingGLErrors();
        // A sample count of 0 asks for ordinary single-sample storage, so this one call serves
        // both kinds.
        glad_glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format.internal_format, width, height);
        out_of_memory = GLRanOutOfMemory();
        // Mesa may leave a multisampled renderbuffer without storage and report no error.
        GLint made_width = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &made_width);
        // A width that differs from the one requested counts as out of memory, the same as a
        // reported error.
        out_of_memory = out_of_memory || made_width != width;
    }
    if (out_of_memory) {
        // A sample count of 0 counts as 1: 1920 x 1080 pixels of 4 bytes with 4 samples come to
        // 1920 * 1080 * 4 * 4 = 33,177,600 bytes.
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(std::max(samples, 1)) * format.PixelBytes();
        throw OutOfMemoryError("RenderTarget attachment of " + std::to_string(width) + " x " + std::to_string(height) +
                               " " + format.name + " pixels with " + std::to_string(samples) + " samples (" +
                               ByteCountText(bytes) +
                               ") could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
    }
    return owned;
}

// Draws go to every colour attachment of the bound draw framebuffer, in
// order; without colour, to none.
void SetDrawBuffers(std::size_t count) {
    if (count == 0) {
        glDrawBuffer(GL_NONE);
        return;
    }
    std::vector<GLenum> buffers(count);
    // Three attachments give GL_COLOR_ATTACHMENT0, 1 and 2 in that order, so fragment output i
    // lands in attachment i.
    for (std::size_t i = 0; i < count; ++i) buffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    glDrawBuffers(static_cast<GLsizei>(count), buffers.data());
}

bool BlitCompatible(PixelFormat const& a, PixelFormat const& b) {
    // Every non-integer format counts as FLOAT, so a normalised and a float format blit into each
    // other, while integer formats must agree on how they are sampled.
    auto kind = [](PixelFormat const& f) { return f.IsInteger() ? f.sampled_as : eSampledAs::FLOAT; };
    return kind(a) == kind(b);
}

// What the renderer Texture view of an attachment says it holds.
std::shared_ptr<TextureData> DescriptionOf(PixelFormat const& format, int width, int height) {
    // Normalised 8-bit formats are described as bytes, every integer format as 32-bit unsigned
    // values, and all others as 32-bit floats.
    const eStorageType storage = format.sampled_as == eSampledAs::NORMALIZED && format.scalar == eScalarType::UINT_8
                                     ? eStorageType::UINT_8
                                 : format.IsInteger() ? eStorageType::UINT_32
                                                      : eStorageType::FLOAT_32;
    return std::make_shared<TextureData>(width, height, format.channels, storage);
}

// Draws to every colour attachment and reads from the first; a framebuffer
// without colour neither draws nor reads colour (GL 3.x calls it incomplete
// otherwise).
void SetBuffers(unsigned int framebuffer, std::size_t count) {
    ScopedFramebufferBinding draw(framebuffer, kDrawFramebuffer);
    ScopedFramebufferBinding read(framebuffer, kReadFramebuffer);
    SetDrawBuffers(count);
    glReadBuffer(count == 0 ? GL_NONE : GL_COLOR_ATTACHMENT0);
}

// Rows from the top, as reads give them, to GL's rows from the bottom.
PixelRect GlRect(PixelRect const& rect, int height) {
    // With a height of 100, a rect at y = 10 of height 20 becomes GL y = 100 - 10 - 20 = 70.
    return {rect.x, height - rect.y - rect.height, rect.width, rect.height};
}

GLbitfield DepthBits(RenderTarget const& target) {
    // Collects the depth and stencil planes the target has, as a blit mask; 0 when it has neither.
    GLbitfield bits = target.HasDepth() ? GL_DEPTH_BUFFER_BIT : 0u;
    if (target.HasStencil()) bits |= GL_STENCIL_BUFFER_BIT;
    return bits;
}

// A layered framebuffer reads and blits its first layer only: a read of it
// would show a fraction of what it holds.
void CheckReadable(RenderTarget const& target) {
    if (!target.IsLayered()) return;
    auto const& colors = target.GetColorAttachments();
    // The message names the first colour attachment, or the depth texture when there is no colour.
    const TextureAttachment& first = colors.empty() ? target.GetDepthAttachment() : colors[0];
    throw std::invalid_argument("RenderTarget of layered attachments (" + first.Describe() +
                                ") reads no single image: read its textures");
}

void RefreshMipmapsOf(std::vector<TextureAttachment> const& attachments) {
    // Rebuilding from level 0 would overwrite a smaller level that was drawn into.
    for (auto const& attachment : attachments) {
        if (attachment.level == 0) attachment.texture->RefreshMipmaps();
    }
}

// One end of a copy: the framebuffer, the size the blit rectangle spans, and how many colour
// attachments its draw and read buffers are restored for.
struct FramebufferSide {
    unsigned int framebuffer;
    int width;
    int height;
    std::size_t colors;  // colour attachments
};

// Colour attachment pairs 0 .. pairs - 1 through their own read and draw
// buffers, then depth and stencil (`depth_bits`) once, every pixel of the
// source scaled to the destination (see ScopedFullCopy); the destination's
// draw buffers and the source's read buffer are put back.
void CopyImages(FramebufferSide const& source, FramebufferSide const& destination, std::size_t pairs,
                GLbitfield depth_bits, GLenum filter) {
    ScopedFullCopy full;
    ScopedFramebufferBinding read(source.framebuffer, kReadFramebuffer);
    ScopedFramebufferBinding draw(destination.framebuffer, kDrawFramebuffer);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto buffer = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        glReadBuffer(buffer);
        // One draw buffer at a time, so blit i writes only destination attachment i.
        glDrawBuffers(1, &buffer);
        glBlitFramebuffer(0, 0, source.width, source.height, 0, 0, destination.width, destination.height,
                          GL_COLOR_BUFFER_BIT, filter);
    }
    if (depth_bits != 0) {
        // GL copies depth and stencil only with GL_NEAREST, so this blit ignores `filter`.
        glBlitFramebuffer(0, 0, source.width, source.height, 0, 0, destination.width, destination.height, depth_bits,
                          GL_NEAREST);
    }
    SetDrawBuffers(destination.colors);
    glReadBuffer(source.colors > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int samples, std::vector<PixelFormat const*> const& formats,
                           eDepthAttachment depth)
    : m_width(width), m_height(height), m_samples(samples), m_formats(formats), m_depth(depth) {
    GLContext::RequireCurrent();
    // Chosen first because CreateAttachments sizes the depth storage from it; CheckLimits then
    // runs before any GL object exists.
    if (HasDepthBuffer(depth)) m_depth_format = &DepthFormatOf(depth);
    CheckLimits();
    CreateAttachments();
}

RenderTarget::RenderTarget(std::vector<TextureAttachment> const& colors, TextureAttachment const& depth_texture,
                           eDepthAttachment depth)
    : m_width(0),
      m_height(0),
      m_samples(0),
      m_depth(depth_texture.texture ? eDepthAttachment::TEXTURE : depth),
      m_color_attachments(colors),
      m_depth_attachment(depth_texture),
      m_from_textures(true) {
    GLContext::RequireCurrent();
    // The checks set m_width, m_height and m_layered from the attachments, so the depth
    // renderbuffer below is made at that size.
    CheckTextureAttachments();
    for (auto const& color : m_color_attachments) {
        m_formats.push_back(&color.texture->GetFormat());
        m_color_textures.push_back(color.texture);
    }
    if (m_depth_attachment.texture) {
        m_depth_format = &m_depth_attachment.texture->GetFormat();
    } else if (HasDepthBuffer(m_depth)) {
        m_depth_format = &DepthFormatOf(m_depth);
        // Single-sample, since a target made from textures is never multisampled.
        m_depth_buffer = CreateRenderbuffer(0, *m_depth_format, m_width, m_height);
    }
    CreateFramebufferOfAttachments();
    MakeColorTextureView();
}

void RenderTarget::CheckAttachmentCount() const {
    // A target needs at least one colour or a depth plane; one with neither is refused here.
    if (m_formats.empty() && m_color_attachments.empty() && m_depth == eDepthAttachment::NONE) {
        throw std::invalid_argument("RenderTarget needs at least one colour format or depth");
    }
    // The larger count fits both constructors: one fills m_formats before attachments exist, the
    // other fills attachments before formats.
    const std::size_t count = std::max(m_formats.size(), m_color_attachments.size());
    // Both limits bind, since each attachment also gets its own draw buffer: with 8 attachments
    // and 4 draw buffers the cap is 4.
    const auto max_attachments =
        static_cast<std::size_t>(std::min(Limit(GL_MAX_COLOR_ATTACHMENTS), Limit(GL_MAX_DRAW_BUFFERS)));
    if (count > max_attachments) {
        throw std::invalid_argument("RenderTarget with " + std::to_string(count) +
                                    " colour attachments: this OpenGL context takes up to " +
                                    std::to_string(max_attachments) + " (GL_MAX_COLOR_ATTACHMENTS)");
    }
}

void RenderTarget::CheckLimits() const {
    CheckAttachmentCount();
    for (auto const* format : m_formats) {
        // A null entry is refused with the same message, named 'none'.
        if (format == nullptr || format->IsDepth()) {
            throw std::invalid_argument(std::string("RenderTarget colour format '") + (format ? format->name : "none") +
                                        "' is a depth format: ask for depth with depth=True, 'texture' or 'stencil'");
        }
    }
    CheckTextureExtents("RenderTarget", eTextureKind::TEXTURE_2D, m_width, m_height, 1, 1, true);
    const GLint max_samples = Limit(GL_MAX_SAMPLES);
    // 0 means no multisampling; with GL_MAX_SAMPLES at 8, counts 0 .. 8 pass and 9 or -1 throw.
    if (m_samples < 0 || m_samples > max_samples) {
        throw std::invalid_argument("RenderTarget with " + std::to_string(m_samples) +
                                    " samples: this OpenGL context takes 0 (no multisampling) .. " +
                                    std::to_string(max_samples) + " (GL_MAX_SAMPLES)");
    }
    if (m_samples > 0) {
        const GLint max_integer = Limit(GL_MAX_INTEGER_SAMPLES);
        for (auto const* format : m_formats) {
            // Integer formats have a separate limit: with GL_MAX_INTEGER_SAMPLES at 4, an integer
            // format with 8 samples is refused while a float format with 8 passes.
            if (format->IsInteger() && m_samples > max_integer) {
                throw std::invalid_argument("RenderTarget with " + std::to_string(m_samples) + " samples of '" +
                                            format->name + "': integer formats take up to " +
                                            std::to_string(max_integer) + " (GL_MAX_INTEGER_SAMPLES)");
            }
        }
    }
}

// Everything from_textures can tell before GL: each attachment on its own,
// then that they agree in size and layering and never name one image twice.
void RenderTarget::CheckTextureAttachments() {
    std::vector<std::pair<std::string, TextureAttachment const*>> all;
    for (std::size_t i = 0; i < m_color_attachments.size(); ++i) {
        all.emplace_back("colors[" + std::to_string(i) + "]", &m_color_attachments[i]);
        m_color_attachments[i].Check("RenderTarget " + all.back().first, false);
    }
    if (m_depth_attachment.texture) {
        all.emplace_back("depth", &m_depth_attachment);
        m_depth_attachment.Check("RenderTarget depth", true);
    }
    if (all.empty()) {
        throw std::invalid_argument("RenderTarget.from_textures needs a colour texture or a depth texture");
    }
    CheckAttachmentCount();
    // The first entry, colour before depth, sets the size and layering every other must match.
    const LevelExtents first = all[0].second->Extents();
    const bool layered = all[0].second->IsLayered();
    for (auto const& [what, attachment] : all) {
        const LevelExtents e = attachment->Extents();
        if (e.width != first.width || e.height != first.height) {
            throw std::invalid_argument("RenderTarget attachments differ in size: " + all[0].first + " (" +
                                        all[0].second->Describe() + ") is " + std::to_string(first.width) + " x " +
                                        std::to_string(first.height) + ", " + what + " (" + attachment->Describe() +
                                        ") is " + std::to_string(e.width) + " x " + std::to_string(e.height));
        }
        if (attachment->IsLayered() != layered) {
            throw std::invalid_argument(
                "RenderTarget attachments are all layered (a whole array or cube) or none: " + all[0].first + " is " +
                all[0].second->Describe() + ", " + what + " is " + attachment->Describe());
        }
    }
    // Every pair is compared, so one image given twice, as two colours or as colour and depth, is
    // refused.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            if (all[i].second->Overlaps(*all[j].second)) {
                throw std::invalid_argument("RenderTarget " + all[i].first + " and " + all[j].first +
                                            " are the same image (" + all[j].second->Describe() +
                                            "): attach each image once");
            }
        }
    }
    // Layered attachments need a layered depth texture, so a depth renderbuffer is refused with
    // them.
    if (layered && HasDepthBuffer(m_depth) && !m_depth_attachment.texture) {
        throw std::invalid_argument(
            "RenderTarget of layered textures takes a layered depth texture (a whole array or cube) or no depth, "
            "not a depth renderbuffer");
    }
    m_width = first.width;
    m_height = first.height;
    m_layered = layered;
}

void RenderTarget::CreateAttachments() {
    for (auto const* format : m_formats) {
        auto texture = std::make_shared<Texture2D>(m_width, m_height, *format, nullptr, false);
        // Clamping at both edges keeps sampling near a border from wrapping to the opposite side.
        texture->SetWrap(0, "clamp_to_edge");
        texture->SetWrap(1, "clamp_to_edge");
        m_color_attachments.push_back({texture, 0, TextureAttachment::kAllLayers});
        m_color_textures.push_back(std::move(texture));
    }
    if (m_depth == eDepthAttachment::TEXTURE) {
        auto texture = std::make_shared<Texture2D>(m_width, m_height, *m_depth_format, nullptr, false);
        // Nearest filtering returns depth texels as stored instead of blending neighbours.
        texture->SetMinFilter("nearest");
        texture->SetMagFilter("nearest");
        texture->SetWrap(0, "clamp_to_edge");
        texture->SetWrap(1, "clamp_to_edge");
        m_depth_attachment = {std::move(texture), 0, TextureAttachment::kAllLayers};
    } else if (HasDepth()) {
        m_depth_buffer = CreateRenderbuffer(0, *m_depth_format, m_width, m_height);
    }
    // The single-sample framebuffer comes first: it holds the textures that reads and End see, and
    // the multisampled one resolves into it.
    CreateFramebufferOfAttachments();
    MakeColorTextureView();
    if (m_samples > 0) CreateMultisampleAttachments();
}

void RenderTarget::CreateFramebufferOfAttachments() {
    m_framebuffer = CreateFramebuffer();
    // Bound as the draw framebuffer, which CheckComplete below expects.
    ScopedFramebufferBinding binding(m_framebuffer.get(), kDrawFramebuffer);
    for (std::size_t i = 0; i < m_color_attachments.size(); ++i) {
        m_color_attachments[i].AttachTo(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i));
    }
    if (m_depth_attachment.texture) {
        m_depth_attachment.AttachTo(DepthAttachmentPoint(*m_depth_format));
    } else if (HasDepth()) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, DepthAttachmentPoint(*m_depth_format), GL_RENDERBUFFER,
                                  m_depth_buffer.get());
    }
    // At this point m_formats.size() equals the colour attachment count for both constructors.
    SetBuffers(m_framebuffer.get(), m_formats.size());
    CheckComplete(m_framebuffer.get());
}

void RenderTarget::MakeColorTextureView() {
    if (m_color_attachments.empty()) return;
    TextureAttachment const& first = m_color_attachments[0];
    // Only a whole 2D texture at level 0 gets the view; an array layer, a cube face or a smaller
    // level leaves m_color_texture_view empty.
    if (first.texture->GetKind() != eTextureKind::TEXTURE_2D || first.level != 0) return;
    // The view uses the first texture's GL name, so it shows the same pixels without a copy.
    m_color_texture_view = std::make_shared<Texture>(first.texture, first.texture->GetOpenGLId(),
                                                     DescriptionOf(*m_formats[0], m_width, m_height));
}

void RenderTarget::CreateMultisampleAttachments() {
    m_multisample_framebuffer = CreateFramebuffer();
    for (auto const* format : m_formats) {
        m_multisample_colors.push_back(CreateRenderbuffer(m_samples, *format, m_width, m_height));
    }
    // Depth storage is multisampled too, so depth testing works while drawing into the
    // multisampled framebuffer.
    if (HasDepth()) m_multisample_depth = CreateRenderbuffer(m_samples, *m_depth_format, m_width, m_height);
    ScopedFramebufferBinding binding(m_multisample_framebuffer.get(), kDrawFramebuffer);
    for (std::size_t i = 0; i < m_multisample_colors.size(); ++i) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                  m_multisample_colors[i].get());
    }
    if (HasDepth()) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, DepthAttachmentPoint(*m_depth_format), GL_RENDERBUFFER,
                                  m_multisample_depth.get());
    }
    // The multisampled framebuffer gets the same draw and read buffers as the single-sample one,
    // so blits between them pair attachments by index.
    SetBuffers(m_multisample_framebuffer.get(), m_formats.size());
    CheckComplete(m_multisample_framebuffer.get());
}

// Expects `framebuffer` bound to GL_DRAW_FRAMEBUFFER.
void RenderTarget::CheckComplete(unsigned int framebuffer) const {
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[8];
        // The status is printed as four hex digits after 0x; 8 bytes hold those 6 characters and
        // the terminator.
        std::snprintf(code, sizeof code, "0x%04x", status);
        throw std::runtime_error("RenderTarget (" + ToString() + "): the driver cannot render into framebuffer " +
                                 std::to_string(framebuffer) + " (status " + code + ", " +
                                 FramebufferStatusName(status) + "); try another colour format" +
                                 (m_from_textures ? "" : " or fewer samples"));
    }
}

unsigned int RenderTarget::DrawFramebuffer() const {
    // With samples, draws go to the multisampled framebuffer and reach the textures only through
    // Resolve.
    return m_samples > 0 ? m_multisample_framebuffer.get() : m_framebuffer.get();
}

PixelFormat const& RenderTarget::GetColorFormat(std::size_t attachment) const {
    // Clamping before the cast keeps a huge size_t from wrapping to a negative or small int that
    // might pass; it stays too large and is refused.
    CheckAttachment(static_cast<int>(std::min<std::size_t>(attachment, 1u << 30)));
    return *m_formats[attachment];
}

eScalarType RenderTarget::GetReadScalar(std::size_t attachment) const {
    const eScalarType scalar = GetColorFormat(attachment).scalar;
    // Half floats read as 32-bit floats, matching the widening in ColorRead.
    return scalar == eScalarType::FLOAT_16 ? eScalarType::FLOAT_32 : scalar;
}

std::size_t RenderTarget::GetReadPixelBytes(std::size_t attachment) const {
    return ColorRead(GetColorFormat(attachment)).pixel_bytes;
}

void RenderTarget::CheckAttachment(int attachment) const {
    if (m_formats.empty()) {
        throw std::invalid_argument(
            "RenderTarget has no colour attachment (made with depth only): read_depth() reads what it holds");
    }
    if (attachment < 0 || static_cast<std::size_t>(attachment) >= m_formats.size()) {
        throw std::invalid_argument("RenderTarget has colour attachments 0 .. " + std::to_string(m_formats.size() - 1) +
                                    ", not " + std::to_string(attachment));
    }
}

void RenderTarget::CheckRect(PixelRect const& rect) const {
    const long long right = static_cast<long long>(rect.x) + rect.width;
    const long long bottom = static_cast<long long>(rect.y) + rect.height;
    // The sums use long long so x + width cannot overflow int: x = 2147483647 with width 1 gives
    // 2147483648, past any target, and is refused.
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || right > m_width || bottom > m_height) {
        throw std::invalid_argument("rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                                    std::to_string(rect.width) + ", " + std::to_string(rect.height) +
                                    ") is not inside the RenderTarget of " + std::to_string(m_width) + " x " +
                                    std::to_string(m_height) +
                                    " pixels: x, y (from the top row) and width, height must not be negative and "
                                    "x + width, y + height must not pass the edges");
    }
}

void RenderTarget::Begin() {
    RequireUsable();
    // Saved only on the first Begin of a pass, so a second Begin before End keeps the caller's
    // original bindings for End to restore.
    if (!m_active) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_saved_draw_framebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_saved_read_framebuffer);
        glGetIntegerv(GL_VIEWPORT, m_saved_viewport);
    }
    // GL_FRAMEBUFFER binds draw and read at once, so reads inside the pass see this target too.
    glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
    glViewport(0, 0, m_width, m_height);
    // Every Begin clears, so drawing always starts from the clear colour, depth 1 and stencil 0.
    Clear();
    m_active = true;
    // A multisampled pass marks the textures as stale until Resolve copies the samples into them.
    m_unresolved = m_samples > 0;
}

void RenderTarget::Clear() {
    ScopedFullClear full;
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const auto buffer = static_cast<GLint>(i);
        const float* c = m_clear_color.data();
        // Each attachment is cleared through the call that matches its sampled type, so integer
        // attachments receive integer values.
        switch (m_formats[i]->sampled_as) {
            case eSampledAs::SIGNED_INTEGER: {
                // Truncation toward zero: a clear colour of 2.7 writes 2 and -2.7 writes -2.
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
        // Depth 1.0 is the far plane and stencil is 0; glClearBufferfi sets both planes of a
        // combined attachment in one call.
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
    // Resolve runs while m_active is still true, which makes it copy unconditionally, and before
    // the caller's bindings come back.
    Resolve();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_saved_draw_framebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_saved_read_framebuffer));
    glViewport(m_saved_viewport[0], m_saved_viewport[1], m_saved_viewport[2], m_saved_viewport[3]);
    m_active = false;
    // Mipmaps are rebuilt after the resolve so they come from the final pixels.
    RefreshMipmapsOf(m_color_attachments);
    if (m_color_texture_view) m_color_texture_view->RefreshMipmaps();
}

void RenderTarget::Resolve() {
    // Between Begin() and End() every draw may have changed the samples.
    if (m_samples == 0 || (!m_unresolved && !m_active)) return;
    const std::size_t colors = m_formats.size();
    CopyImages({m_multisample_framebuffer.get(), m_width, m_height, colors},
               {m_framebuffer.get(), m_width, m_height, colors}, colors, DepthBits(*this), GL_NEAREST);
    m_unresolved = false;
}

void RenderTarget::ReadColor(int attachment, void* out, std::size_t bytes, eRowOrder rows, PixelRect const& rect) {
    RequireUsable();
    CheckAttachment(attachment);
    CheckReadable(*this);
    // Every check runs before Resolve, so a refused request copies nothing.
    CheckRect(rect);
    const PixelRead how = ColorRead(*m_formats[static_cast<std::size_t>(attachment)]);
    // The same size check as in ReadFramebuffer, here with a message naming the RenderTarget: a 4
    // x 4 read of a four-channel half-float attachment needs 4 * 4 * 16 = 256 bytes.
    const std::size_t needed =
        static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * how.pixel_bytes;
    if (bytes != needed) {
        throw std::invalid_argument("RenderTarget colour of " + std::to_string(rect.width) + " x " +
                                    std::to_string(rect.height) + " pixels needs " + std::to_string(needed) +
                                    " bytes, the destination has " + std::to_string(bytes));
    }
    Resolve();
    // Reads the single-sample framebuffer, whose textures hold the resolved pixels, with the rect
    // turned to GL's bottom-up rows.
    ReadFramebuffer(m_framebuffer.get(), static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + attachment), GlRect(rect, m_height),
                    how, out, bytes, rows);
}

void RenderTarget::ReadDepth(float* out, std::size_t bytes, PixelRect const& rect) {
    RequireUsable();
    if (!HasDepth()) {
        throw std::runtime_error("RenderTarget has no depth buffer: make it with depth=True to read depth");
    }
    CheckReadable(*this);
    CheckRect(rect);
    Resolve();
    // A read buffer of 0 leaves colour selection alone; the byte count, width * height * 4, is
    // checked inside ReadFramebuffer.
    ReadFramebuffer(m_framebuffer.get(), 0, GlRect(rect, m_height), DepthRead(), out, bytes);
}

void RenderTarget::CheckNotSharedWith(RenderTarget const& other) const {
    if (this == &other) {
        throw std::invalid_argument("blit: the source and the destination are the same RenderTarget (" + ToString() +
                                    "); blit into another target");
    }
    // Only textures are compared; renderbuffers are made by each target for itself.
    auto images = [](RenderTarget const& t) {
        std::vector<TextureAttachment> all = t.m_color_attachments;
        if (t.m_depth_attachment.texture) all.push_back(t.m_depth_attachment);
        return all;
    };
    for (auto const& mine : images(*this)) {
        for (auto const& theirs : images(other)) {
            if (mine.Overlaps(theirs)) {
                throw std::invalid_argument("blit: the source and the destination share an image (" + mine.Describe() +
                                            "): a copy cannot read and write it at once");
            }
        }
    }
}

void RenderTarget::BlitTo(RenderTarget& destination, std::string const& filter) {
    RequireUsable();
    destination.RequireUsable();
    const GLenum gl_filter = ConstantNamed("blit filter", filter, kBlitFilters);
    CheckNotSharedWith(destination);
    CheckReadable(*this);
    CheckReadable(destination);
    if (destination.m_samples > 0) {
        throw std::invalid_argument("blit: the destination is multisampled (" + destination.ToString() +
                                    "); blit into a target with samples=0");
    }
    // Attachments past the shorter list are left as they were in the destination.
    const std::size_t pairs = std::min(m_formats.size(), destination.m_formats.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (!BlitCompatible(*m_formats[i], *destination.m_formats[i])) {
            throw std::invalid_argument(std::string("blit: attachment ") + std::to_string(i) + " is '" +
                                        m_formats[i]->name + "' here and '" + destination.m_formats[i]->name +
                                        "' there: integer and other formats cannot be copied into each other");
        }
        // Integer values cannot be blended between texels, so only nearest filtering is accepted
        // for them.
        if (m_formats[i]->IsInteger() && gl_filter != GL_NEAREST) {
            throw std::invalid_argument(std::string("blit: integer format '") + m_formats[i]->name +
                                        "' copies with filter='nearest' only");
        }
    }
    Resolve();
    // Depth goes across only with nearest filtering and the same depth format object on both
    // sides, compared by address; otherwise only colour is copied.
    const bool same_depth =
        gl_filter == GL_NEAREST && HasDepth() && destination.HasDepth() && m_depth_format == destination.m_depth_format;
    CopyImages(
        {m_framebuffer.get(), m_width, m_height, m_formats.size()},
        {destination.m_framebuffer.get(), destination.m_width, destination.m_height, destination.m_formats.size()},
        pairs, same_depth ? DepthBits(*this) : 0u, gl_filter);
    // The destination is never multisampled, so its textures now hold the copied pixels.
    destination.m_unresolved = false;
    // Rebuilt so the destination's mipmaps match the newly copied level 0.
    RefreshMipmapsOf(destination.m_color_attachments);
}

void RenderTarget::BlitToWindow(int width, int height, std::string const& filter) {
    RequireUsable();
    const GLenum gl_filter = ConstantNamed("blit filter", filter, kBlitFilters);
    if (m_formats.empty()) {
        throw std::invalid_argument("blit: the RenderTarget has no colour attachment to copy to a window");
    }
    if (m_formats[0]->IsInteger()) {
        throw std::invalid_argument(std::string("blit: integer format '") + m_formats[0]->name +
                                    "' cannot be copied to a window");
    }
    CheckReadable(*this);
    Resolve();
    ScopedFullCopy full;
    ScopedFramebufferBinding read(m_framebuffer.get(), kReadFramebuffer);
    ScopedFramebufferBinding draw(0, kDrawFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Attachment 0 of the resolved framebuffer is scaled onto width x height pixels of the window
    // from its bottom-left corner.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, gl_filter);
}

// RenderTarget.from_textures(width=64, height=64, colors=[Texture2D 'rgba8'], depth=TextureCube face 2 'depth32f')
std::string RenderTarget::TexturesText() const {
    auto describe = [](TextureAttachment const& a) { return a.Describe() + " '" + a.texture->GetFormat().name + "'"; };
    std::string colors;
    // Colours are joined with ", ", and an empty list prints as [].
    for (auto const& color : m_color_attachments) colors += (colors.empty() ? "" : ", ") + describe(color);
    const std::string depth = m_depth_attachment.texture ? describe(m_depth_attachment) : DepthText();
    return "RenderTarget.from_textures(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", colors=[" + colors + "], depth=" + depth + ")";
}

std::string RenderTarget::DepthText() const {
    // Each spelling matches the `depth` argument a caller passes, so ToString reads like the call
    // that made the target.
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
    if (m_from_textures) return TexturesText();
    std::string formats;
    for (auto const* format : m_formats) formats += (formats.empty() ? "'" : ", '") + std::string(format->name) + "'";
    // A single format prints bare, as color_format='rgba8'; none or several print as a list, as
    // ['rgba8', 'r32f'].
    if (m_formats.size() != 1) formats = "[" + formats + "]";
    return "RenderTarget(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", samples=" + std::to_string(m_samples) + ", color_format=" + formats + ", depth=" + DepthText() + ")";
}

void RenderTarget::Release() {
    // A released framebuffer stands for the whole target, so a second Release does nothing.
    if (m_framebuffer.Released()) return;
    // Ending the pass first restores the caller's bindings and viewport before the objects are
    // freed.
    if (m_active) End();
    // Textures a target was made from are the caller's (and may serve other targets): they stay.
    if (!m_from_textures) {
        for (auto const& texture : m_color_textures) texture->Release();
        if (m_depth_attachment.texture) m_depth_attachment.texture->Release();
    }
    if (m_color_texture_view) m_color_texture_view->Release();
    // The multisampled storage and the framebuffers go in any case; they were always made by this
    // target.
    for (auto& name : m_multisample_colors) name.Release();
    m_multisample_depth.Release();
    m_multisample_framebuffer.Release();
    m_depth_buffer.Release();
    m_framebuffer.Release();
}

}  // namespace renderer

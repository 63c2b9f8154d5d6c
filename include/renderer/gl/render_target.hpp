#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/pixel_format.hpp"
#include "renderer/gl/readback.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/gl/texture_attachment.hpp"
#include "renderer/gl/typed_texture.hpp"

namespace renderer {

// What a render target keeps depth in: nothing, a 32-bit float renderbuffer,
// a sampleable depth32f texture, a depth24_stencil8 renderbuffer, or a
// depth32f_stencil8 renderbuffer.
enum class eDepthAttachment { NONE, RENDERBUFFER, TEXTURE, STENCIL, FLOAT_STENCIL };

// An offscreen framebuffer on the context current when it is made: colour
// attachments (drawn by `layout(location = i)` outputs), optionally depth
// (and stencil), at least one of the two. Made from formats, it owns its
// Texture2D attachments, and with `samples` > 0 multisampled renderbuffers
// that are resolved into them at End() or before a read. Made from textures,
// it draws into images of textures it keeps alive (a level, a layer, face or
// slice, or every layer at once), never multisampled.
//
// Begin() binds it, sets the viewport to its size and clears every
// attachment (colour to the clear colour, depth to 1, stencil to 0); End()
// resolves and puts the previous framebuffers and viewport back. Reads give
// rows top to bottom. Resolves and blits copy whole images whatever scissor,
// write masks, rasterizer discard or sRGB encoding the caller left on, and
// leave those as they were.
class KORVANE_API RenderTarget {
public:
    // Sizes outside 1 .. GL_MAX_RENDERBUFFER_SIZE (and GL_MAX_TEXTURE_SIZE),
    // samples outside 0 .. GL_MAX_SAMPLES, neither a colour format nor depth,
    // more than GL_MAX_COLOR_ATTACHMENTS, or a depth format among the colours
    // throw std::invalid_argument before any GL object is made; GL running out
    // of memory throws OutOfMemoryError naming the size; a framebuffer the
    // driver cannot complete throws std::runtime_error.
    RenderTarget(int width, int height, int samples, std::vector<PixelFormat const*> const& formats,
                 eDepthAttachment depth);
    // Draws into `colors` and `depth_texture` (texture null: `depth` says
    // which renderbuffer, NONE or RENDERBUFFER, STENCIL, FLOAT_STENCIL).
    // Attachments that cannot be attached (TextureAttachment::Check), of
    // different sizes, layered mixed with single images, the same image twice,
    // or nothing at all throw std::invalid_argument before any GL object is
    // made; an incomplete framebuffer throws std::runtime_error.
    RenderTarget(std::vector<TextureAttachment> const& colors, TextureAttachment const& depth_texture,
                 eDepthAttachment depth);

    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Begin();
    // Throws std::runtime_error without a Begin() before it.
    void End();

    // The whole image, as a rectangle for the reads below.
    PixelRect Whole() const { return {0, 0, m_width, m_height}; }
    // `rect` (x from the left, y from the top row, as the rows reads give)
    // outside the target throws std::invalid_argument.
    void CheckRect(PixelRect const& rect) const;
    // Colour attachment `attachment` inside `rect` into `out`,
    // ReadPixelBytes(attachment) per pixel, rows in `rows` order; `bytes`
    // must be exactly rect.width x rect.height of those. A target without
    // colour, or a layered one, throws std::invalid_argument.
    void ReadColor(int attachment, void* out, std::size_t bytes, eRowOrder rows, PixelRect const& rect);
    void ReadColor(int attachment, void* out, std::size_t bytes, eRowOrder rows = eRowOrder::TOP_FIRST) {
        ReadColor(attachment, out, bytes, rows, Whole());
    }
    // Depth inside `rect` into `out`, one float per pixel; std::runtime_error without depth.
    void ReadDepth(float* out, std::size_t bytes, PixelRect const& rect);
    void ReadDepth(float* out, std::size_t bytes) { ReadDepth(out, bytes, Whole()); }

    // Copies colour (attachment pairs up to the fewer of the two) and, with
    // "nearest" and equal depth formats, depth into `destination`, scaled to
    // its size; multisampled sources are resolved first. A multisampled
    // destination, or colours of different kinds (integer and float), throw
    // std::invalid_argument, and so does a destination that shares an image
    // with the source (itself included).
    void BlitTo(RenderTarget& destination, std::string const& filter);
    // Colour attachment 0 into the current context's window framebuffer of
    // `width` x `height` pixels.
    void BlitToWindow(int width, int height, std::string const& filter);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSamples() const { return m_samples; }
    std::size_t GetAttachmentCount() const { return m_formats.size(); }
    PixelFormat const& GetColorFormat(std::size_t attachment = 0) const;
    // The client type readback gives: the attachment's own, except that half
    // floats are read as float32.
    eScalarType GetReadScalar(std::size_t attachment) const;
    std::size_t GetReadPixelBytes(std::size_t attachment) const;
    eDepthAttachment GetDepth() const { return m_depth; }
    bool HasDepth() const { return m_depth_format != nullptr; }
    bool HasStencil() const { return m_depth_format != nullptr && m_depth_format->HasStencil(); }
    // Made from textures with every layer of its textures attached.
    bool IsLayered() const { return m_layered; }
    bool IsFromTextures() const { return m_from_textures; }
    bool IsActive() const { return m_active; }
    // The framebuffer that holds the resolved image (the one reads use).
    unsigned int GetFramebufferId() const { return m_framebuffer.get(); }
    std::vector<std::shared_ptr<TypedTexture>> const& GetColorTextures() const { return m_color_textures; }
    std::shared_ptr<TypedTexture> const& GetDepthTexture() const { return m_depth_attachment.texture; }
    std::vector<TextureAttachment> const& GetColorAttachments() const { return m_color_attachments; }
    TextureAttachment const& GetDepthAttachment() const { return m_depth_attachment; }
    // Attachment 0 as a renderer Texture (a view sharing its GL texture), the
    // same object each time; null when attachment 0 is not level 0 of a
    // Texture2D (or there is no colour).
    std::shared_ptr<Texture> const& GetColorTexture() const { return m_color_texture_view; }
    math::Vector4<float> const& GetClearColor() const { return m_clear_color; }
    void SetClearColor(math::Vector4<float> const& color) { m_clear_color = color; }
    // Whether pictures of the target (a notebook's view of it) keep the alpha
    // channel; the target itself never looks at it.
    bool GetShowAlpha() const { return m_show_alpha; }
    void SetShowAlpha(bool show) { m_show_alpha = show; }

    void RequireUsable() const { m_framebuffer.RequireUsable("RenderTarget"); }
    // Deletes the framebuffers and every attachment it made now (a target
    // between Begin() and End() is ended first; textures it was made from
    // are the caller's and stay); any later use raises "can no longer be
    // used".
    void Release();
    std::shared_ptr<GLContext> Context() const { return m_framebuffer.Context(); }

    std::string ToString() const;

private:
    KORVANE_LOCAL void CheckLimits() const;
    KORVANE_LOCAL void CheckAttachmentCount() const;
    KORVANE_LOCAL void CheckTextureAttachments();
    KORVANE_LOCAL void CreateAttachments();
    KORVANE_LOCAL void CreateFramebufferOfAttachments();
    KORVANE_LOCAL void MakeColorTextureView();
    KORVANE_LOCAL void CreateMultisampleAttachments();
    KORVANE_LOCAL void CheckComplete(unsigned int framebuffer) const;
    KORVANE_LOCAL void Clear();
    KORVANE_LOCAL void Resolve();
    KORVANE_LOCAL void CheckAttachment(int attachment) const;
    KORVANE_LOCAL void CheckNotSharedWith(RenderTarget const& other) const;
    KORVANE_LOCAL unsigned int DrawFramebuffer() const;
    KORVANE_LOCAL std::string DepthText() const;
    KORVANE_LOCAL std::string TexturesText() const;

    int m_width;
    int m_height;
    int m_samples;
    std::vector<PixelFormat const*> m_formats;
    eDepthAttachment m_depth;
    PixelFormat const* m_depth_format = nullptr;
    math::Vector4<float> m_clear_color{0.0f, 0.0f, 0.0f, 0.0f};

    std::vector<TextureAttachment> m_color_attachments;
    std::vector<std::shared_ptr<TypedTexture>> m_color_textures;
    TextureAttachment m_depth_attachment;
    std::shared_ptr<Texture> m_color_texture_view;
    bool m_from_textures = false;
    bool m_layered = false;
    GLName m_framebuffer;
    GLName m_depth_buffer;
    GLName m_multisample_framebuffer;
    std::vector<GLName> m_multisample_colors;
    GLName m_multisample_depth;

    bool m_active = false;
    bool m_unresolved = false;
    bool m_show_alpha = false;
    int m_saved_draw_framebuffer = 0;
    int m_saved_read_framebuffer = 0;
    int m_saved_viewport[4] = {};
};

}  // namespace renderer

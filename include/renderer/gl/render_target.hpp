#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/texture.hpp"

namespace renderer {

// An offscreen framebuffer on the context current when it is made: RGBA
// colour of `format`, optionally a 32-bit float depth buffer, and with
// `samples` > 0 multisampled renderbuffers that are resolved into the colour
// texture (and the single-sampled depth buffer) at End() or before a read.
//
// Begin() binds it, sets the viewport to its size and clears colour (to the
// clear colour) and depth (to 1); End() resolves and puts the previous
// framebuffers and viewport back. Reads give rows top to bottom.
class KORVANE_API RenderTarget {
public:
    // Sizes outside 1 .. GL_MAX_RENDERBUFFER_SIZE (and GL_MAX_TEXTURE_SIZE),
    // or samples outside 0 .. GL_MAX_SAMPLES, throw std::invalid_argument
    // before any GL object is made; GL running out of memory throws
    // std::bad_alloc; a framebuffer the driver cannot complete throws
    // std::runtime_error.
    RenderTarget(int width, int height, int samples, eColorFormat format, bool depth);

    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Begin();
    // Throws std::runtime_error without a Begin() before it.
    void End();

    // Colour into `out`: width x height RGBA pixels of ColorPixelBytes()
    // each; `bytes` must be exactly that (std::invalid_argument otherwise).
    void ReadColor(void* out, std::size_t bytes);
    // Depth into `out`, one float per pixel; std::runtime_error without a
    // depth buffer.
    void ReadDepth(float* out, std::size_t bytes);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSamples() const { return m_samples; }
    eColorFormat GetColorFormat() const { return m_format; }
    bool HasDepth() const { return m_depth; }
    bool IsActive() const { return m_active; }
    std::size_t GetColorPixelBytes() const;
    // The framebuffer that holds the resolved image (the one reads use).
    unsigned int GetFramebufferId() const { return m_framebuffer.get(); }
    std::shared_ptr<Texture> const& GetColorTexture() const { return m_color_texture; }
    math::Vector4<float> const& GetClearColor() const { return m_clear_color; }
    void SetClearColor(math::Vector4<float> const& color) { m_clear_color = color; }

    void RequireUsable() const { m_framebuffer.RequireUsable("RenderTarget"); }

    std::string ToString() const;

private:
    void CheckLimits() const;
    void CreateAttachments();
    void CheckComplete(unsigned int framebuffer) const;
    void Clear();
    // Copies the multisampled image into the resolved one (nothing to do without samples).
    void Resolve();
    unsigned int DrawFramebuffer() const;

    int m_width;
    int m_height;
    int m_samples;
    eColorFormat m_format;
    bool m_depth;
    math::Vector4<float> m_clear_color{0.0f, 0.0f, 0.0f, 0.0f};

    std::shared_ptr<Texture> m_color_texture;
    GLName m_framebuffer;
    GLName m_depth_buffer;
    GLName m_multisample_framebuffer;
    GLName m_multisample_color;
    GLName m_multisample_depth;

    bool m_active = false;
    bool m_unresolved = false;
    int m_saved_draw_framebuffer = 0;
    int m_saved_read_framebuffer = 0;
    int m_saved_viewport[4] = {};
};

}  // namespace renderer

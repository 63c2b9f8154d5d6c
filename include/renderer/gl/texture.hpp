#pragma once

#include <memory>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/image/texture_data.hpp"

namespace renderer {

class TypedTexture;

// A 2D OpenGL texture made from image data, which it keeps. The internal
// format follows the channel count (1 RED, 2 RG, 3 RGB, 4 RGBA). Defaults:
// min filter LINEAR_MIPMAP_LINEAR (mipmaps are generated), mag LINEAR, wrap
// REPEAT, border (0, 0, 0, 0). Setters apply to the GL texture at once and
// leave the current texture binding as it was. Needs a current context.
class KORVANE_API Texture {
public:
    // Decodes the file as TextureData(path) does, then uploads it.
    explicit Texture(char const* path);
    // Throws std::invalid_argument for null data, or data GL cannot take
    // (channel count outside 1..4, storage other than UINT_8).
    explicit Texture(std::shared_ptr<TextureData> data);
    // A view of a texture another object owns (a render target's colour
    // attachment): it shares that GL texture, keeps `owner` alive and never
    // deletes the name. `description` says what it holds, without pixels.
    // Its sampling defaults are LINEAR filters and CLAMP_TO_EDGE.
    KORVANE_LOCAL Texture(std::shared_ptr<TypedTexture const> owner, unsigned int name,
                          std::shared_ptr<TextureData> description);
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&&) = delete;
    Texture& operator=(Texture&&) = delete;

    // Texture unit 0.
    void Bind() const;
    void Unbind() const;
    // Binds to texture unit `unit` (left active); a unit past the context's
    // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS throws std::invalid_argument.
    void BindToUnit(unsigned int unit) const;

    // Overwrites the `width` x `height` pixels at column `x`, row `y` (rows from
    // the top, as in TextureData) with tightly packed 8-bit pixels of the
    // texture's own channel count, in GL and in the kept TextureData alike;
    // mipmaps are regenerated when the min filter uses them. A region outside
    // the texture, another channel count, or a float texture throws
    // std::invalid_argument before anything changes.
    void UpdateRegion(int x, int y, int width, int height, int channels, unsigned char const* pixels);

    // Regenerates the mipmaps after the texture was rendered into, when the
    // min filter uses them.
    KORVANE_LOCAL void RefreshMipmaps();

    void RequireUsable() const { m_name.RequireUsable("Texture"); }

    void SetBorderColor(math::Vector4<float> const& color);
    // Any filter; a value that names no filter throws std::invalid_argument.
    void SetMinFilter(eTextureFilter const& filter);
    // NEAREST or LINEAR: magnification uses no mipmaps, so the mipmap
    // filters throw std::invalid_argument, like values that name no filter.
    void SetMagFilter(eTextureFilter const& filter);
    void SetWrapModeU(eTextureWrap const& mode);
    void SetWrapModeV(eTextureWrap const& mode);

    math::Vector4<float> GetBorderColor() const { return m_border_color; }
    eTextureIntFormat GetInternalFormat() const { return m_internal_format; }
    eTextureFilter GetMinFilter() const { return m_min_filter; }
    eTextureFilter GetMagFilter() const { return m_mag_filter; }
    eTextureWrap GetWrapModeU() const { return m_wrap_mode_u; }
    eTextureWrap GetWrapModeV() const { return m_wrap_mode_v; }
    std::shared_ptr<TextureData> GetTextureData() const { return m_texture_data; }
    unsigned int GetOpenGLId() const { return m_name.get(); }
    // The texture a view shares (its pixels live there, not in GetTextureData()); null for a texture of its own.
    std::shared_ptr<TypedTexture const> const& GetViewedTexture() const { return m_owner; }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_name.Release(); }

    std::string ToString() const;

private:
    KORVANE_LOCAL void Upload();
    KORVANE_LOCAL void ApplyParameters();
    KORVANE_LOCAL void CheckRegion(int x, int y, int width, int height, int channels) const;
    KORVANE_LOCAL void CopyIntoTextureData(int x, int y, int width, int height, unsigned char const* pixels);
    KORVANE_LOCAL void SetParameter(unsigned int parameter, int value);

    GLName m_name;
    math::Vector4<float> m_border_color{0.0f, 0.0f, 0.0f, 0.0f};
    eTextureIntFormat m_internal_format = eTextureIntFormat::RGBA;
    eTextureFilter m_min_filter = eTextureFilter::LINEAR_MIPMAP_LINEAR;
    eTextureFilter m_mag_filter = eTextureFilter::LINEAR;
    eTextureWrap m_wrap_mode_u = eTextureWrap::REPEAT;
    eTextureWrap m_wrap_mode_v = eTextureWrap::REPEAT;
    std::shared_ptr<TextureData> m_texture_data;
    unsigned int m_max_units = 0;
    bool m_has_mipmaps = false;
    std::shared_ptr<TypedTexture const> m_owner;
};

}  // namespace renderer

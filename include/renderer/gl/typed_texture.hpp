#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/pixel_format.hpp"

namespace renderer {

enum class eTextureKind { TEXTURE_2D, TEXTURE_2D_ARRAY, TEXTURE_CUBE, TEXTURE_3D };

// The pixels of one mipmap level: width and height halve (down to 1) from
// level to level, and so does the depth of a 3D texture; layers and cube
// faces stay.
struct KORVANE_API LevelExtents {
    int width;
    int height;
    int depth;
};

// A texture of any format and kind, on the context current when it is made.
// Pixels move in the format's client layout (PixelFormat), tightly packed,
// rows in the order given: row 0 is v = 0. `depth` is 1 for 2D textures, the
// layer count of arrays, 6 for cube maps (faces +X, -X, +Y, -Y, +Z, -Z) and
// the depth of 3D textures. Sizes are checked against the context's limits
// before any GL call (std::invalid_argument); GL running out of memory
// throws OutOfMemoryError naming the size. Every call leaves the caller's
// texture binding and pixel-store state as they were.
class KORVANE_API TypedTexture {
public:
    // `pixels` (may be null: storage only) holds depth x height x width
    // pixels. With `mipmaps` the levels are built and the min filter uses them.
    TypedTexture(eTextureKind kind, int width, int height, int depth, PixelFormat const& format, void const* pixels,
                 bool mipmaps);
    virtual ~TypedTexture();

    TypedTexture(const TypedTexture&) = delete;
    TypedTexture& operator=(const TypedTexture&) = delete;

    // Mipmap level `level` into `out`; `bytes` must be exactly
    // ByteCount(level). A level outside 0 .. GetLevelCount() - 1 throws
    // std::invalid_argument.
    void Read(void* out, std::size_t bytes, int level = 0) const;
    // The `width` x `height` pixels at column x, row y (rows as stored: row 0
    // is v = 0) of every layer, face or slice of level `level`; a region
    // outside the level, or `bytes` not exactly the region's, throws
    // std::invalid_argument before any GL call.
    void ReadRegion(int x, int y, int width, int height, void* out, std::size_t bytes, int level = 0) const;
    // The region at (x, y, z) of width x height x depth pixels (z: layer,
    // face or slice) of mipmap level `level`; outside that level, or `bytes`
    // not exactly the region's, throws std::invalid_argument before anything
    // changes. A write to level 0 rebuilds the other levels when the texture
    // has mipmaps; a write to another level changes that level only.
    void Write(int x, int y, int z, int width, int height, int depth, void const* pixels, std::size_t bytes,
               int level = 0);
    // Builds the levels after the base level .. the 1 x 1 level (or the max
    // level, if lower). Integer formats (GL filters none), a base level
    // without an image, or any refusal of GL's throws std::invalid_argument,
    // and the level count stays what it was.
    void BuildMipmaps();
    // Rebuilds the mipmaps when the texture has them (after rendering into it).
    KORVANE_LOCAL void RefreshMipmaps();
    // A unit past GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS throws std::invalid_argument.
    void BindToUnit(unsigned int unit) const;

    // Sampling settings by GL's lower-case names ("linear", "clamp_to_edge",
    // "lequal"); an unknown name throws std::invalid_argument listing the accepted ones.
    void SetMinFilter(std::string const& filter);
    void SetMagFilter(std::string const& filter);
    // axis 0, 1, 2: s, t, r.
    void SetWrap(int axis, std::string const& mode);
    void SetLevelRange(int base, int max);
    // 1 (off) .. GL_MAX_TEXTURE_MAX_ANISOTROPY.
    void SetAnisotropy(float value);
    // "" turns depth comparison off; otherwise a comparison function.
    void SetCompare(std::string const& func);
    void SetBorderColor(float const (&color)[4]);

    std::string GetMinFilter() const { return m_min_filter; }
    std::string GetMagFilter() const { return m_mag_filter; }
    std::string GetWrap(int axis) const;
    int GetBaseLevel() const { return m_base_level; }
    int GetMaxLevel() const { return m_max_level; }
    float GetAnisotropy() const { return m_anisotropy; }
    std::string GetCompare() const { return m_compare; }
    std::array<float, 4> const& GetBorderColor() const { return m_border_color; }

    eTextureKind GetKind() const { return m_kind; }
    // "Texture2D", "TextureArray", "TextureCube" or "Texture3D".
    char const* GetKindName() const;
    PixelFormat const& GetFormat() const { return *m_format; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetDepth() const { return m_depth; }
    bool HasMipmaps() const { return m_has_mipmaps; }
    // 1 without mipmaps; with them, the levels BuildMipmaps() made.
    int GetLevelCount() const { return m_levels; }
    // The extents of `level`; std::invalid_argument outside 0 .. GetLevelCount() - 1.
    LevelExtents GetLevelExtents(int level) const;
    KORVANE_LOCAL std::size_t ByteCount(int level = 0) const;
    unsigned int GetOpenGLId() const { return m_name.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_name.Release(); }
    unsigned int GetTarget() const;
    KORVANE_LOCAL void RequireUsable() const;
    std::shared_ptr<GLContext> Context() const { return m_name.Context(); }

    // Whether single-channel pixels were given with a channel axis of 1, so
    // that reads give back the shape that was written.
    bool HasChannelAxis() const { return m_channel_axis || m_format->channels > 1; }
    void SetChannelAxis(bool channel_axis) { m_channel_axis = channel_axis; }

    std::string ToString() const;

private:
    KORVANE_LOCAL void Allocate(void const* pixels);
    KORVANE_LOCAL void CheckMipmapsPossible() const;
    KORVANE_LOCAL void SetParameter(unsigned int parameter, int value);
    KORVANE_LOCAL void CheckRegion(int x, int y, int z, int width, int height, int depth, std::size_t bytes,
                                   int level) const;

    eTextureKind m_kind;
    int m_width;
    int m_height;
    int m_depth;
    PixelFormat const* m_format;
    GLName m_name;
    bool m_has_mipmaps = false;
    int m_levels = 1;
    std::string m_min_filter;
    std::string m_mag_filter;
    std::string m_wrap[3] = {"repeat", "repeat", "repeat"};
    int m_base_level = 0;
    int m_max_level = 1000;
    float m_anisotropy = 1.0f;
    std::string m_compare;
    std::array<float, 4> m_border_color{0.0f, 0.0f, 0.0f, 0.0f};  // GL's default
    unsigned int m_max_units = 0;
    bool m_channel_axis = false;
};

// The four kinds, one Python class each.
class KORVANE_API Texture2D final : public TypedTexture {
public:
    Texture2D(int width, int height, PixelFormat const& format, void const* pixels, bool mipmaps)
        : TypedTexture(eTextureKind::TEXTURE_2D, width, height, 1, format, pixels, mipmaps) {}
};

class KORVANE_API TextureArray final : public TypedTexture {
public:
    TextureArray(int width, int height, int layers, PixelFormat const& format, void const* pixels, bool mipmaps)
        : TypedTexture(eTextureKind::TEXTURE_2D_ARRAY, width, height, layers, format, pixels, mipmaps) {}
};

class KORVANE_API TextureCube final : public TypedTexture {
public:
    TextureCube(int size, PixelFormat const& format, void const* pixels, bool mipmaps)
        : TypedTexture(eTextureKind::TEXTURE_CUBE, size, size, 6, format, pixels, mipmaps) {}
};

class KORVANE_API Texture3D final : public TypedTexture {
public:
    Texture3D(int width, int height, int depth, PixelFormat const& format, void const* pixels, bool mipmaps)
        : TypedTexture(eTextureKind::TEXTURE_3D, width, height, depth, format, pixels, mipmaps) {}
};

}  // namespace renderer

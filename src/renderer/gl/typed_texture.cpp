/*
 * Creates and manages 2D, array, cube and 3D textures. The constructor validates kind, extents and
 * format, then allocates level 0 through Allocate, sets default filters and can build mipmaps.
 * m_levels bounds every level-based operation through GetLevelExtents, and BuildMipmaps widens it.
 * Reads and writes bind the texture for a scope and set packed pixel storage. CheckRegion is the
 * shared guard for ReadRegion and Write. Sampler settings go through SetParameter and are mirrored
 * in fields so they can be read back.
 */
#include "renderer/gl/typed_texture.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_constant_names.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "gl/detail/sampler_use.hpp"
#include "gl/detail/texture_limits.hpp"
#include "renderer/gl/out_of_memory_error.hpp"

namespace renderer {

namespace {

void DeleteTextureName(unsigned int name) { glDeleteTextures(1, &name); }

// GL_TEXTURE_MAX_ANISOTROPY (core in 4.6, the same value as the EXT extension).
constexpr GLenum kMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxAnisotropyLimit = 0x84FF;

// Throws for a value outside the four kinds, which the constructor relies on to reject an unknown
// kind first.
GLenum TargetOf(eTextureKind kind) {
    switch (kind) {
        case eTextureKind::TEXTURE_2D:
            return GL_TEXTURE_2D;
        case eTextureKind::TEXTURE_2D_ARRAY:
            return GL_TEXTURE_2D_ARRAY;
        case eTextureKind::TEXTURE_CUBE:
            return GL_TEXTURE_CUBE_MAP;
        case eTextureKind::TEXTURE_3D:
            return GL_TEXTURE_3D;
    }
    throw std::invalid_argument("unknown texture kind " + std::to_string(static_cast<int>(kind)));
}

GLenum BindingQueryOf(eTextureKind kind) {
    switch (kind) {
        case eTextureKind::TEXTURE_2D:
            return GL_TEXTURE_BINDING_2D;
        case eTextureKind::TEXTURE_2D_ARRAY:
            return GL_TEXTURE_BINDING_2D_ARRAY;
        case eTextureKind::TEXTURE_CUBE:
            return GL_TEXTURE_BINDING_CUBE_MAP;
        case eTextureKind::TEXTURE_3D:
            return GL_TEXTURE_BINDING_3D;
    }
    throw std::invalid_argument("unknown texture kind " + std::to_string(static_cast<int>(kind)));
}

// Unlike TargetOf, this never throws, because it only feeds messages.
char const* KindName(eTextureKind kind) {
    switch (kind) {
        case eTextureKind::TEXTURE_2D:
            return "Texture2D";
        case eTextureKind::TEXTURE_2D_ARRAY:
            return "TextureArray";
        case eTextureKind::TEXTURE_CUBE:
            return "TextureCube";
        case eTextureKind::TEXTURE_3D:
            return "Texture3D";
    }
    return "Texture";
}

ScopedAnyTextureBinding BindFor(eTextureKind kind, GLuint name) {
    return ScopedAnyTextureBinding(name, TextureTarget{TargetOf(kind), BindingQueryOf(kind)});
}

// Any filter name containing "mipmap" samples lower levels.
bool UsesMipmaps(std::string const& min_filter) { return min_filter.find("mipmap") != std::string::npos; }

unsigned int MaxTextureUnits() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return static_cast<unsigned int>(units);
}

// The extents are widened to size_t before multiplying so that large textures do not overflow int.
// For example, 16384 x 16384 at 16 bytes per pixel is 4 GiB, past int range.
std::size_t Product(int width, int height, int depth, std::size_t pixel_bytes) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(depth) *
           pixel_bytes;
}

// llvmpipe (Mesa 22.3) can let a CPU read or write of a level above 0 run
// while the rasteriser threads are still writing that level for
// glGenerateMipmap: level 1 of a freshly built 2 x 8 r32f texture read as
// zeros in about one test run in ten on a busy machine, never with a
// glFinish first. Level 0 is not affected (generation only samples it).
void WaitForMipmapWrites(int level) {
    if (level > 0) glFinish();
}

// Levels down to 1 x 1 (x 1 for 3D): one more than the times the largest
// extent halves.
int FullLevelCount(eTextureKind kind, int width, int height, int depth) {
    // 3D depth joins the largest extent because 3D levels halve in depth too. For example, 10 x 6
    // halves 10 → 5 → 2 → 1 and gives 4 levels, while a 4 x 4 x 16 3D texture gives 5.
    int largest = std::max(width, height);
    if (kind == eTextureKind::TEXTURE_3D) largest = std::max(largest, depth);
    int levels = 1;
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

}  // namespace

TypedTexture::TypedTexture(eTextureKind kind, int width, int height, int depth, PixelFormat const& format,
                           void const* pixels, bool mipmaps)
    : m_kind(kind), m_width(width), m_height(height), m_depth(depth), m_format(&format) {
    GLContext::RequireCurrent();
    // Called only to reject an unknown kind before anything is created.
    TargetOf(kind);
    if (kind == eTextureKind::TEXTURE_CUBE && depth != 6) {
        throw std::invalid_argument("a cube map has 6 faces, got " + std::to_string(depth));
    }
    if (kind == eTextureKind::TEXTURE_2D && depth != 1) {
        throw std::invalid_argument("a 2D texture has depth 1, got " + std::to_string(depth));
    }
    CheckTextureExtents(KindName(kind), kind, width, height, depth);
    if (format.IsDepth() && (kind == eTextureKind::TEXTURE_3D)) {
        throw std::invalid_argument(std::string("a Texture3D cannot hold depth format '") + format.name + "'");
    }
    // Integer textures are incomplete (and sample as zero) with linear filters.
    const bool linear = !format.IsInteger();
    m_min_filter =
        mipmaps ? (linear ? "linear_mipmap_linear" : "nearest_mipmap_nearest") : (linear ? "linear" : "nearest");
    m_mag_filter = linear ? "linear" : "nearest";
    // The unit count is queried once and cached for BindToUnit.
    m_max_units = MaxTextureUnits();

    GLuint name = 0;
    glGenTextures(1, &name);
    // GLName takes ownership of the name and deletes it through DeleteTextureName.
    m_name = GLName(name, &DeleteTextureName);
    // Allocate runs before the parameters are set, so an out-of-memory failure throws before any
    // parameter is applied.
    Allocate(pixels);
    auto binding = BindFor(m_kind, name);
    const GLenum target = TargetOf(m_kind);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(ConstantNamed("min filter", m_min_filter, kMinFilters)));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                    static_cast<GLint>(ConstantNamed("mag filter", m_mag_filter, kMagFilters)));
    if (mipmaps) BuildMipmaps();
}

TypedTexture::~TypedTexture() = default;

// Level 0 in one go, inside the tight unpack scope so that a pixel-unpack
// buffer left bound elsewhere never turns the pointer into an offset.
void TypedTexture::Allocate(void const* pixels) {
    const PixelFormat& f = *m_format;
    const auto internal = static_cast<GLint>(f.internal_format);
    const auto* bytes = static_cast<unsigned char const*>(pixels);
    // Cube faces are uploaded one at a time from consecutive slices of the buffer. At 4 bytes per
    // pixel, a 4 x 4 face is 64 bytes, so face 2 starts at byte 128.
    const std::size_t face_bytes = Product(m_width, m_height, 1, f.PixelBytes());
    auto binding = BindFor(m_kind, m_name.get());
    bool out_of_memory = false;
    {
        ScopedPackedUnpack unpack;
        // Clears older errors so the out-of-memory test sees only these uploads.
        ClearPendingGLErrors();
        switch (m_kind) {
            case eTextureKind::TEXTURE_2D:
                glad_glTexImage2D(GL_TEXTURE_2D, 0, internal, m_width, m_height, 0, f.format, f.type, pixels);
                break;
            case eTextureKind::TEXTURE_CUBE:
                for (int face = 0; face < 6; ++face) {
                    glad_glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, internal, m_width,
                                      m_height, 0, f.format, f.type,
                                      bytes == nullptr ? nullptr : bytes + static_cast<std::size_t>(face) * face_bytes);
                }
                break;
            case eTextureKind::TEXTURE_2D_ARRAY:
            case eTextureKind::TEXTURE_3D:
                glad_glTexImage3D(TargetOf(m_kind), 0, internal, m_width, m_height, m_depth, 0, f.format, f.type,
                                  pixels);
                break;
        }
        out_of_memory = GLRanOutOfMemory();
    }
    // Thrown after the unpack scope has closed, so the pixel-store state set for the upload is no
    // longer in effect.
    if (out_of_memory) {
        throw OutOfMemoryError(std::string(KindName(m_kind)) + " of " + std::to_string(m_width) + " x " +
                               std::to_string(m_height) + " x " + std::to_string(m_depth) + " " + f.name + " pixels (" +
                               ByteCountText(ByteCount()) +
                               ") could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
    }
}

LevelExtents TypedTexture::GetLevelExtents(int level) const {
    // Only levels below m_levels exist. That is level 0 alone until BuildMipmaps raises it, which
    // is why the message points to build_mipmaps.
    if (level < 0 || level >= m_levels) {
        throw std::invalid_argument(std::string(KindName(m_kind)) + " has mipmap levels 0 .. " +
                                    std::to_string(m_levels - 1) + ", not " + std::to_string(level) +
                                    (m_has_mipmaps ? "" : ": build_mipmaps() makes the others"));
    }
    const bool depth_halves = m_kind == eTextureKind::TEXTURE_3D;
    // Each level halves width and height, with a floor of 1. A 10 x 6 texture is 2 x 1 at level 2.
    // Only 3D depth halves; array layers and the six cube faces stay.
    return {std::max(1, m_width >> level), std::max(1, m_height >> level),
            depth_halves ? std::max(1, m_depth >> level) : m_depth};
}

std::size_t TypedTexture::ByteCount(int level) const {
    const LevelExtents e = GetLevelExtents(level);
    return Product(e.width, e.height, e.depth, m_format->PixelBytes());
}

unsigned int TypedTexture::GetTarget() const { return TargetOf(m_kind); }

void TypedTexture::RequireUsable() const { m_name.RequireUsable(KindName(m_kind)); }

void TypedTexture::Read(void* out, std::size_t bytes, int level) const {
    RequireUsable();
    // The destination must match the whole level exactly; a partial read goes through ReadRegion.
    const std::size_t needed = ByteCount(level);
    if (bytes != needed) {
        throw std::invalid_argument(std::string(KindName(m_kind)) + " read of level " + std::to_string(level) +
                                    " needs " + ByteCountText(needed) + ", the destination has " +
                                    ByteCountText(bytes));
    }
    const PixelFormat& f = *m_format;
    WaitForMipmapWrites(level);
    auto binding = BindFor(m_kind, m_name.get());
    ScopedPackedPack pack;
    if (m_kind == eTextureKind::TEXTURE_CUBE) {
        // A cube level holds 6 faces of equal size, and each face is read into its slice of the
        // output.
        const std::size_t face_bytes = needed / 6;
        for (int face = 0; face < 6; ++face) {
            glGetTexImage(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, f.format, f.type,
                          static_cast<unsigned char*>(out) + static_cast<std::size_t>(face) * face_bytes);
        }
    } else {
        glGetTexImage(TargetOf(m_kind), level, f.format, f.type, out);
    }
}

char const* TypedTexture::GetKindName() const { return KindName(m_kind); }

// glGetTextureSubImage (OpenGL 4.5, or ARB_get_texture_sub_image) copies the
// region alone; without it the level is read whole and the region cut out.
void TypedTexture::ReadRegion(int x, int y, int width, int height, void* out, std::size_t bytes, int level) const {
    RequireUsable();
    const LevelExtents e = GetLevelExtents(level);
    CheckRegion(x, y, 0, width, height, e.depth, bytes, level);
    // CheckRegion has already required bytes to equal the region size, so 0 here means an empty
    // region.
    if (bytes == 0) return;
    const PixelFormat& f = *m_format;
    if (glad_glGetTextureSubImage != nullptr) {
        WaitForMipmapWrites(level);
        ScopedPackedPack pack;
        glGetTextureSubImage(m_name.get(), level, x, y, 0, width, height, e.depth, f.format, f.type,
                             static_cast<GLsizei>(std::min<std::size_t>(bytes, 0x7fffffff)), out);
        return;
    }
    // The fallback reads the whole level, with layers stored one after another, then copies each
    // row of the region out of it.
    std::vector<unsigned char> whole(ByteCount(level));
    Read(whole.data(), whole.size(), level);
    const std::size_t pixel = f.PixelBytes();
    const std::size_t row = static_cast<std::size_t>(width) * pixel;
    auto* target = static_cast<unsigned char*>(out);
    for (int z = 0; z < e.depth; ++z) {
        for (int r = 0; r < height; ++r) {
            // The offset counts in pixels as (layer × level height + row) × level width + column,
            // then scales to bytes. In an 8 x 4 level at 4 bytes per pixel, x = 2 and y = 1 start
            // at ((0 × 4 + 1) × 8 + 2) × 4 = 40.
            const std::size_t from =
                ((static_cast<std::size_t>(z) * static_cast<std::size_t>(e.height) + static_cast<std::size_t>(y + r)) *
                     static_cast<std::size_t>(e.width) +
                 static_cast<std::size_t>(x)) *
                pixel;
            std::memcpy(target, whole.data() + from, row);
            target += row;
        }
    }
}

void TypedTexture::CheckRegion(int x, int y, int z, int width, int height, int depth, std::size_t bytes,
                               int level) const {
    const LevelExtents e = GetLevelExtents(level);
    // Edges are summed in long long so that a large offset plus extent cannot wrap around and pass
    // the bound.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    const long long back = static_cast<long long>(z) + depth;
    if (x < 0 || y < 0 || z < 0 || width < 0 || height < 0 || depth < 0 || right > e.width || bottom > e.height ||
        back > e.depth) {
        throw std::invalid_argument("a region of " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                                    std::to_string(depth) + " pixels at (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ", " + std::to_string(z) + ") is not inside " +
                                    (level == 0 ? std::string("the ") + KindName(m_kind)
                                                : "level " + std::to_string(level) + " of the " + KindName(m_kind)) +
                                    " of " + std::to_string(e.width) + " x " + std::to_string(e.height) + " x " +
                                    std::to_string(e.depth) + " pixels");
    }
    // Only checked after the bounds, so the message about the size always concerns a region that
    // fits.
    const std::size_t needed = Product(width, height, depth, m_format->PixelBytes());
    if (bytes != needed) {
        throw std::invalid_argument("a region of " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                                    std::to_string(depth) + " " + m_format->name + " pixels needs " +
                                    ByteCountText(needed) + ", got " + ByteCountText(bytes));
    }
}

void TypedTexture::Write(int x, int y, int z, int width, int height, int depth, void const* pixels, std::size_t bytes,
                         int level) {
    RequireUsable();
    CheckRegion(x, y, z, width, height, depth, bytes, level);
    // An empty region is validated but sends nothing to GL.
    if (width == 0 || height == 0 || depth == 0) return;
    WaitForMipmapWrites(level);
    const PixelFormat& f = *m_format;
    auto binding = BindFor(m_kind, m_name.get());
    {
        ScopedPackedUnpack unpack;
        switch (m_kind) {
            case eTextureKind::TEXTURE_2D:
                glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f.format, f.type, pixels);
                break;
            case eTextureKind::TEXTURE_CUBE: {
                const std::size_t face_bytes = Product(width, height, 1, f.PixelBytes());
                // For a cube, z is the first face and depth the number of faces; each face's
                // pixels follow the previous face's in the input.
                for (int face = 0; face < depth; ++face) {
                    glTexSubImage2D(
                        static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + z + face), level, x, y, width, height,
                        f.format, f.type,
                        static_cast<unsigned char const*>(pixels) + static_cast<std::size_t>(face) * face_bytes);
                }
                break;
            }
            case eTextureKind::TEXTURE_2D_ARRAY:
            case eTextureKind::TEXTURE_3D:
                glTexSubImage3D(TargetOf(m_kind), level, x, y, z, width, height, depth, f.format, f.type, pixels);
                break;
        }
    }
    // Regenerating after a write to a smaller level would overwrite it from level 0.
    if (m_has_mipmaps && level == 0) BuildMipmaps();
}

// GL makes mipmaps only of formats it can filter, and from a base level that
// holds an image: it refuses anything else with an error and writes nothing.
void TypedTexture::CheckMipmapsPossible() const {
    if (m_format->IsInteger()) {
        throw std::invalid_argument(std::string(KindName(m_kind)) + " of integer format '" + m_format->name +
                                    "' cannot have mipmaps: OpenGL does not filter integer textures, so it makes none");
    }
    if (m_base_level >= m_levels) {
        throw std::invalid_argument(std::string(KindName(m_kind)) + " mipmaps cannot be built from base level " +
                                    std::to_string(m_base_level) + " (level_range): the texture holds levels 0 .. " +
                                    std::to_string(m_levels - 1) + ", so level " + std::to_string(m_base_level) +
                                    " has no image to build from");
    }
}

void TypedTexture::BuildMipmaps() {
    RequireUsable();
    CheckMipmapsPossible();
    auto binding = BindFor(m_kind, m_name.get());
    // The error is cleared first, so TakeGLError reports only what glGenerateMipmap raised.
    ClearPendingGLErrors();
    glad_glGenerateMipmap(TargetOf(m_kind));
    const GLenum error = TakeGLError();
    if (error == GL_OUT_OF_MEMORY) {
        throw OutOfMemoryError(std::string(KindName(m_kind)) + " mipmaps of " + ByteCountText(ByteCount()) +
                               " of pixels could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY)");
    }
    if (error != GL_NO_ERROR) {
        throw std::invalid_argument(std::string(KindName(m_kind)) + " of format '" + m_format->name +
                                    "': OpenGL refused to build its mipmaps (" + GLErrorName(error) +
                                    "), so it has none beyond the levels it had");
    }
    // Set only after GL accepted the build, so a failure leaves the texture's level state
    // unchanged.
    m_has_mipmaps = true;
    // GL builds the levels after the base level up to the max level only;
    // those below the base level stay as they were.
    const int full = FullLevelCount(m_kind, m_width, m_height, m_depth);
    // m_levels never shrinks. With max level 2 and a full chain of 4, it becomes 3.
    m_levels = std::max(m_levels, m_max_level < full ? m_max_level + 1 : full);
}

void TypedTexture::RefreshMipmaps() {
    // A mipmap filter on a format GL cannot build mipmaps of leaves the
    // texture incomplete, as GL defines; there is nothing to regenerate.
    if (m_format->IsInteger()) return;
    // Rebuilds when mipmaps were built before or the current min filter samples them; otherwise it
    // does nothing.
    if (m_has_mipmaps || UsesMipmaps(m_min_filter)) BuildMipmaps();
}

// Leaves the given unit active and the texture bound there; the previous active unit is not
// restored.
void TypedTexture::BindToUnit(unsigned int unit) const {
    RequireUsable();
    if (unit >= m_max_units) {
        throw std::invalid_argument("texture unit " + std::to_string(unit) +
                                    " does not exist: this OpenGL context has " + std::to_string(m_max_units) +
                                    " (0 .. " + std::to_string(m_max_units - 1) + ")");
    }
    // unit has been checked against the cached count, so GL_TEXTURE0 + unit names a unit this
    // context has.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(TargetOf(m_kind), m_name.get());
}

// Binds the texture for the call so that the parameter lands on this texture whatever else is
// bound.
void TypedTexture::SetParameter(unsigned int parameter, int value) {
    RequireUsable();
    auto binding = BindFor(m_kind, m_name.get());
    glTexParameteri(TargetOf(m_kind), parameter, value);
}

void TypedTexture::SetMinFilter(std::string const& filter) {
    // ConstantNamed rejects an unknown name before GL is touched, and the name is stored only
    // after the parameter is set.
    SetParameter(GL_TEXTURE_MIN_FILTER, static_cast<int>(ConstantNamed("min filter", filter, kMinFilters)));
    m_min_filter = filter;
}

void TypedTexture::SetMagFilter(std::string const& filter) {
    SetParameter(GL_TEXTURE_MAG_FILTER, static_cast<int>(ConstantNamed("mag filter", filter, kMagFilters)));
    m_mag_filter = filter;
}

void TypedTexture::SetWrap(int axis, std::string const& mode) {
    // Axes 0, 1 and 2 map to S, T and R in order.
    static constexpr GLenum kAxes[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    if (axis < 0 || axis > 2) throw std::invalid_argument("wrap axis " + std::to_string(axis) + ": use 0, 1 or 2");
    SetParameter(kAxes[axis], static_cast<int>(ConstantNamed("wrap mode", mode, kWrapModes)));
    m_wrap[axis] = mode;
}

std::string TypedTexture::GetWrap(int axis) const {
    if (axis < 0 || axis > 2) throw std::invalid_argument("wrap axis " + std::to_string(axis) + ": use 0, 1 or 2");
    return m_wrap[axis];
}

// Only the GL parameters and the stored range change; m_levels does not. BuildMipmaps and
// CheckMipmapsPossible read the new range later.
void TypedTexture::SetLevelRange(int base, int max) {
    if (base < 0 || max < base) {
        throw std::invalid_argument("mipmap levels " + std::to_string(base) + " .. " + std::to_string(max) +
                                    ": the base level must be 0 or more and the max level at least the base");
    }
    SetParameter(GL_TEXTURE_BASE_LEVEL, base);
    SetParameter(GL_TEXTURE_MAX_LEVEL, max);
    m_base_level = base;
    m_max_level = max;
}

void TypedTexture::SetAnisotropy(float value) {
    RequireUsable();
    GLfloat limit = 1.0f;
    glGetFloatv(kMaxAnisotropyLimit, &limit);
    // Drains errors left by the limit query, for example on a context without anisotropy. limit
    // then stays 1.0, so only 1.0 is accepted.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Written as a negated range test so that NaN fails it too.
    if (!(value >= 1.0f && value <= limit)) {
        throw std::invalid_argument("anisotropy " + std::to_string(value) + " is outside 1 .. " +
                                    std::to_string(limit) + " (GL_MAX_TEXTURE_MAX_ANISOTROPY of this context)");
    }
    // The parameter is set only when the context allows more than 1, but the value is recorded
    // either way.
    if (limit > 1.0f) {
        auto binding = BindFor(m_kind, m_name.get());
        glTexParameterf(TargetOf(m_kind), kMaxAnisotropy, value);
    }
    m_anisotropy = value;
}

void TypedTexture::SetCompare(std::string const& func) {
    // An empty name turns comparison off and is accepted for any format.
    if (func.empty()) {
        SetParameter(GL_TEXTURE_COMPARE_MODE, GL_NONE);
    } else {
        if (!m_format->IsDepth()) {
            throw std::invalid_argument(std::string("depth comparison needs a depth format, this texture is '") +
                                        m_format->name + "'");
        }
        const auto value = static_cast<int>(ConstantNamed("comparison function", func, kCompareFunctions));
        // The function is set before the mode is switched on.
        SetParameter(GL_TEXTURE_COMPARE_FUNC, value);
        SetParameter(GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        sampler_use::NoteDepthComparison();
    }
    m_compare = func;
}

void TypedTexture::SetBorderColor(float const (&color)[4]) {
    RequireUsable();
    auto binding = BindFor(m_kind, m_name.get());
    glTexParameterfv(TargetOf(m_kind), GL_TEXTURE_BORDER_COLOR, color);
    // Keeps a copy of the colour so it can be read back without a GL query.
    m_border_color = {color[0], color[1], color[2], color[3]};
}

std::string TypedTexture::ToString() const {
    std::string text =
        std::string(KindName(m_kind)) + "(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height);
    // Array layers and 3D depth are listed; a cube's fixed 6 faces and a 2D texture's depth of 1
    // are not.
    if (m_kind == eTextureKind::TEXTURE_2D_ARRAY) text += ", layers=" + std::to_string(m_depth);
    if (m_kind == eTextureKind::TEXTURE_3D) text += ", depth=" + std::to_string(m_depth);
    return text + ", format='" + m_format->name + "', mipmaps=" + (m_has_mipmaps ? "True" : "False") +
           ", opengl_id=" + std::to_string(m_name.get()) + ")";
}

}  // namespace renderer

/*
 * Wraps a 2D OpenGL texture built from 8-bit TextureData. An owning texture comes from Upload,
 * which checks layout and extents, makes the GL name, uploads the pixels under a packed unpack
 * state, builds mipmaps and writes the recorded sampling parameters. A view wraps a name owned by
 * a TypedTexture and never deletes it. The setters change GL through a scoped binding and record a
 * value only after the GL call returns, so a rejected value leaves the recorded state as it was.
 * UpdateRegion writes GL pixels and mirrors them into the TextureData copy.
 */
#include "renderer/gl/texture.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "gl/detail/texture_limits.hpp"
#include "math/vector_text.hpp"
#include "renderer/gl/out_of_memory_error.hpp"
#include "renderer/gl/typed_texture.hpp"

namespace renderer {

namespace {

// Deleter handed to GLName for names this class generated.
void DeleteTextureName(unsigned int name) { glDeleteTextures(1, &name); }
// The owner of a viewed texture deletes it.
void KeepTextureName(unsigned int) {}

// Internal format kept for ToString, the sized GL internal format, and the client format passed
// with the pixels.
struct PixelLayout {
    eTextureIntFormat internal_format;
    GLint gl_internal_format;
    GLenum gl_format;
};

// For example, 3 UINT_8 channels give RGB, GL_RGB8 and GL_RGB. Four channels in BGRA order upload
// as GL_BGRA into GL_RGBA8, and 5 channels throw.
PixelLayout LayoutFor(TextureData const& data) {
    if (data.GetStorage() != eStorageType::UINT_8) {
        throw std::invalid_argument("Texture cannot be made from TextureData with storage " +
                                    ToString(data.GetStorage()) + ": only UINT_8 pixels can be uploaded");
    }
    switch (data.GetChannels()) {
        case 1:
            return {eTextureIntFormat::RED, GL_R8, GL_RED};
        case 2:
            return {eTextureIntFormat::RG, GL_RG8, GL_RG};
        case 3:
            return {eTextureIntFormat::RGB, GL_RGB8, GL_RGB};
        case 4:
            return {eTextureIntFormat::RGBA, GL_RGBA8,
                    static_cast<GLenum>(data.GetFormat() == eTextureFormat::BGRA ? GL_BGRA : GL_RGBA)};
        default:
            throw std::invalid_argument("Texture cannot be made from TextureData with " +
                                        std::to_string(data.GetChannels()) + " channels: it takes 1 to 4");
    }
}

// Being noreturn lets each enum mapper end after its switch with no return statement.
[[noreturn]] void ThrowUnknown(const char* what, int value) {
    throw std::invalid_argument(std::string("Texture ") + what + " " + std::to_string(value) +
                                " names no OpenGL value");
}

GLint GLFilter(eTextureFilter const& filter) {
    switch (filter) {
        case eTextureFilter::NEAREST:
            return GL_NEAREST;
        case eTextureFilter::LINEAR:
            return GL_LINEAR;
        case eTextureFilter::NEAREST_MIPMAP_NEAREST:
            return GL_NEAREST_MIPMAP_NEAREST;
        case eTextureFilter::LINEAR_MIPMAP_NEAREST:
            return GL_LINEAR_MIPMAP_NEAREST;
        case eTextureFilter::NEAREST_MIPMAP_LINEAR:
            return GL_NEAREST_MIPMAP_LINEAR;
        case eTextureFilter::LINEAR_MIPMAP_LINEAR:
            return GL_LINEAR_MIPMAP_LINEAR;
    }
    ThrowUnknown("filter", static_cast<int>(filter));
}

// Mipmapped filters pass GLFilter but are refused here, since only NEAREST and LINEAR suit
// magnification.
GLint GLMagFilter(eTextureFilter const& filter) {
    const GLint value = GLFilter(filter);
    if (value != GL_NEAREST && value != GL_LINEAR) {
        throw std::invalid_argument("Texture mag filter cannot be " + ToString(filter) +
                                    ": magnification uses no mipmaps, use NEAREST or LINEAR");
    }
    return value;
}

GLint GLWrap(eTextureWrap const& mode) {
    switch (mode) {
        case eTextureWrap::REPEAT:
            return GL_REPEAT;
        case eTextureWrap::REPEAT_MIRROR:
            return GL_MIRRORED_REPEAT;
        case eTextureWrap::CLAMP_TO_EDGE:
            return GL_CLAMP_TO_EDGE;
        case eTextureWrap::CLAMP_TO_BORDER:
            return GL_CLAMP_TO_BORDER;
    }
    ThrowUnknown("wrap mode", static_cast<int>(mode));
}

// The texture being made is dropped (its GL name freed) as the exception
// leaves the constructor.
[[noreturn]] void ThrowOutOfMemory(TextureData const& data, const char* what) {
    // The factors are widened before multiplying: 40000 x 40000 x 4 is 6.4e9 bytes, which is
    // beyond int. The count covers the base level only.
    const std::size_t bytes = static_cast<std::size_t>(data.GetWidth()) * static_cast<std::size_t>(data.GetHeight()) *
                              static_cast<std::size_t>(data.GetChannels());
    throw OutOfMemoryError("Texture of " + std::to_string(data.GetWidth()) + " x " + std::to_string(data.GetHeight()) +
                           " pixels (" + ByteCountText(bytes) +
                           ") could not be made: OpenGL is out of memory (GL_OUT_OF_MEMORY) for " + what);
}

// Every filter except NEAREST and LINEAR samples mipmap levels.
bool UsesMipmaps(eTextureFilter filter) {
    return filter != eTextureFilter::NEAREST && filter != eTextureFilter::LINEAR;
}

unsigned int MaxTextureUnits() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // The limit stays 0 if the query writes nothing, and BindToUnit then refuses every unit.
    return static_cast<unsigned int>(units);
}

std::string Extents(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Checks the context before a file is decoded for nothing.
std::shared_ptr<TextureData> LoadForTexture(char const* path) {
    GLContext::RequireCurrent();
    return std::make_shared<TextureData>(path);
}

}  // namespace

Texture::Texture(char const* path) : Texture(LoadForTexture(path)) {}

Texture::Texture(std::shared_ptr<TextureData> data) : m_texture_data(std::move(data)) {
    if (!m_texture_data) {
        throw std::invalid_argument("Texture needs TextureData, got none");
    }
    Upload();
}

// A view never touches GL state. It records LINEAR and clamp-to-edge sampling, and its name gets a
// no-op deleter.
Texture::Texture(std::shared_ptr<TypedTexture const> owner, unsigned int name, std::shared_ptr<TextureData> description)
    : m_texture_data(std::move(description)), m_owner(std::move(owner)) {
    if (!m_texture_data || !m_owner) throw std::invalid_argument("a Texture view needs its owner and a description");
    m_name = GLName(name, &KeepTextureName);
    static constexpr eTextureIntFormat kByChannels[] = {eTextureIntFormat::RED, eTextureIntFormat::RG,
                                                        eTextureIntFormat::RGB, eTextureIntFormat::RGBA};
    // The channel count is clamped into 1..4 before indexing: 0 channels reads RED and 6 reads
    // RGBA.
    m_internal_format = kByChannels[std::min(std::max(m_texture_data->GetChannels(), 1), 4) - 1];
    m_min_filter = eTextureFilter::LINEAR;
    m_wrap_mode_u = eTextureWrap::CLAMP_TO_EDGE;
    m_wrap_mode_v = eTextureWrap::CLAMP_TO_EDGE;
    m_max_units = MaxTextureUnits();
}

Texture::~Texture() = default;

void Texture::Upload() {
    GLContext::RequireCurrent();
    const TextureData& data = *m_texture_data;
    const PixelLayout layout = LayoutFor(data);
    // Extents are checked before a GL name exists, so a rejected size creates nothing.
    CheckTextureExtents("Texture", eTextureKind::TEXTURE_2D, data.GetWidth(), data.GetHeight(), 1, 0);

    GLuint name = 0;
    glGenTextures(1, &name);
    // Ownership is taken at once, so any later throw in this method frees the name.
    m_name = GLName(name, &DeleteTextureName);
    m_internal_format = layout.internal_format;

    // The binding lasts through mipmap generation and ApplyParameters, which both act on
    // GL_TEXTURE_2D.
    ScopedTextureBinding binding(name);
    bool out_of_memory = false;
    {
        ScopedPackedUnpack unpack;
        // Old errors are cleared so that GLRanOutOfMemory sees only this upload's result.
        ClearPendingGLErrors();
        glad_glTexImage2D(GL_TEXTURE_2D, 0, layout.gl_internal_format, data.GetWidth(), data.GetHeight(), 0,
                          layout.gl_format, GL_UNSIGNED_BYTE, data.GetData());
        out_of_memory = GLRanOutOfMemory();
    }
    // The result is tested after the pixel-store scope has closed.
    if (out_of_memory) ThrowOutOfMemory(data, "its pixels");
    // A zero-sized image has no levels to generate, so it stays without mipmaps.
    m_has_mipmaps = data.GetWidth() > 0 && data.GetHeight() > 0;
    if (m_has_mipmaps) {
        glad_glGenerateMipmap(GL_TEXTURE_2D);
        if (GLRanOutOfMemory()) ThrowOutOfMemory(data, "its mipmaps");
    }
    m_max_units = MaxTextureUnits();
    // Applies the values the members hold now, since this texture has not changed any of them yet.
    ApplyParameters();
}

// Writes every sampling parameter into the texture bound to GL_TEXTURE_2D.
void Texture::ApplyParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLFilter(m_min_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLMagFilter(m_mag_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLWrap(m_wrap_mode_u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLWrap(m_wrap_mode_v));
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, m_border_color.data());
}

// Always uses unit 0 and leaves it as the active unit.
void Texture::Bind() const {
    m_name.RequireUsable("Texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name.get());
}

// Clears unit 0 whatever texture is bound there, not just this one.
void Texture::Unbind() const {
    m_name.RequireUsable("Texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::BindToUnit(unsigned int unit) const {
    m_name.RequireUsable("Texture");
    // For example, with 32 units, units 0 to 31 work and 32 throws.
    if (unit >= m_max_units) {
        throw std::invalid_argument("texture unit " + std::to_string(unit) +
                                    " does not exist: this OpenGL context has " + std::to_string(m_max_units) +
                                    " (0 .. " + std::to_string(m_max_units - 1) + ")");
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m_name.get());
}

void Texture::CheckRegion(int x, int y, int width, int height, int channels) const {
    const TextureData& data = *m_texture_data;
    if (data.GetStorage() != eStorageType::UINT_8) {
        throw std::invalid_argument("this texture holds " + renderer::ToString(data.GetStorage()) +
                                    " pixels: only 8-bit textures take 8-bit pixel updates");
    }
    if (channels != data.GetChannels()) {
        throw std::invalid_argument("the texture has " + std::to_string(data.GetChannels()) +
                                    " channels, the pixels given have " + std::to_string(channels));
    }
    // The edges are summed in long long so that a huge x plus a width cannot wrap around and slip
    // past the bounds test.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    if (x < 0 || y < 0 || width < 0 || height < 0 || right > data.GetWidth() || bottom > data.GetHeight()) {
        throw std::invalid_argument("a region of " + Extents(width, height) + " pixels at x=" + std::to_string(x) +
                                    ", y=" + std::to_string(y) + " is not inside the texture of " +
                                    Extents(data.GetWidth(), data.GetHeight()) + " pixels");
    }
}

void Texture::UpdateRegion(int x, int y, int width, int height, int channels, unsigned char const* pixels) {
    m_name.RequireUsable("Texture");
    CheckRegion(x, y, width, height, channels);
    // An empty region is validated but neither uploaded nor mirrored.
    if (width == 0 || height == 0) return;
    const PixelLayout layout = LayoutFor(*m_texture_data);
    ScopedTextureBinding binding(m_name.get());
    {
        ScopedPackedUnpack unpack;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, layout.gl_format, GL_UNSIGNED_BYTE, pixels);
    }
    // Levels are rebuilt when they exist or when the min filter needs them, so a texture without
    // mipmaps gains them here.
    if (m_has_mipmaps || UsesMipmaps(m_min_filter)) {
        glGenerateMipmap(GL_TEXTURE_2D);
        m_has_mipmaps = true;
    }
    // The CPU copy is updated only after GL has received the pixels.
    CopyIntoTextureData(x, y, width, height, pixels);
}

// Keeps texture_data() showing what the texture holds.
void Texture::CopyIntoTextureData(int x, int y, int width, int height, unsigned char const* pixels) {
    TextureData& data = *m_texture_data;
    unsigned char* kept = data.GetData();
    // With no CPU pixel buffer there is nothing to mirror.
    if (kept == nullptr) return;
    const auto channels = static_cast<std::size_t>(data.GetChannels());
    // Strides: a 100-pixel-wide, 4-channel texture has 400-byte rows, and a 10-pixel-wide region
    // has 40-byte rows.
    const std::size_t kept_row = static_cast<std::size_t>(data.GetWidth()) * channels;
    const std::size_t row = static_cast<std::size_t>(width) * channels;
    // The pixels may be a view of this very data (scrolling a texture by a
    // row): overlapping rows are copied as memmove would, through a copy.
    const std::size_t source_bytes = row * static_cast<std::size_t>(height);
    const std::size_t kept_bytes = kept_row * static_cast<std::size_t>(data.GetHeight());
    std::vector<unsigned char> staged;
    // std::less gives a total order even for pointers into unrelated arrays. This is a half-open
    // overlap test of the two byte ranges.
    if (std::less<>{}(pixels, kept + kept_bytes) && std::less<>{}(kept, pixels + source_bytes)) {
        staged.assign(pixels, pixels + source_bytes);
        pixels = staged.data();
    }
    for (int r = 0; r < height; ++r) {
        // For example, with x=2, y=3 and r=0, 400-byte rows and 4 channels give an offset of 3*400
        // + 2*4 = 1208.
        unsigned char* target =
            kept + static_cast<std::size_t>(y + r) * kept_row + static_cast<std::size_t>(x) * channels;
        std::memmove(target, pixels + static_cast<std::size_t>(r) * row, row);
    }
}

void Texture::RefreshMipmaps() {
    m_name.RequireUsable("Texture");
    // With no levels, and a filter that needs none, there is nothing to rebuild.
    if (!m_has_mipmaps && !UsesMipmaps(m_min_filter)) return;
    ScopedTextureBinding binding(m_name.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    m_has_mipmaps = true;
}

// The parameter and value go to GL unchecked, and the recorded filter and wrap members are not
// updated.
void Texture::SetParameter(unsigned int parameter, int value) {
    m_name.RequireUsable("Texture");
    ScopedTextureBinding binding(m_name.get());
    glTexParameteri(GL_TEXTURE_2D, parameter, value);
}

void Texture::SetBorderColor(math::Vector4<float> const& color) {
    m_name.RequireUsable("Texture");
    ScopedTextureBinding binding(m_name.get());
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color.data());
    // Recorded after the GL call, so a failed RequireUsable keeps the old color.
    m_border_color = color;
}

void Texture::SetMinFilter(eTextureFilter const& filter) {
    // GLFilter throws on an unknown value before any GL call, and the member changes only after
    // SetParameter returns.
    SetParameter(GL_TEXTURE_MIN_FILTER, GLFilter(filter));
    m_min_filter = filter;
}

void Texture::SetMagFilter(eTextureFilter const& filter) {
    SetParameter(GL_TEXTURE_MAG_FILTER, GLMagFilter(filter));
    m_mag_filter = filter;
}

void Texture::SetWrapModeU(eTextureWrap const& mode) {
    SetParameter(GL_TEXTURE_WRAP_S, GLWrap(mode));
    m_wrap_mode_u = mode;
}

void Texture::SetWrapModeV(eTextureWrap const& mode) {
    SetParameter(GL_TEXTURE_WRAP_T, GLWrap(mode));
    m_wrap_mode_v = mode;
}

std::string Texture::ToString() const {
    // With no texture data, sizes show as 0 instead of dereferencing null.
    const int width = m_texture_data ? m_texture_data->GetWidth() : 0;
    const int height = m_texture_data ? m_texture_data->GetHeight() : 0;
    return "Texture(opengl_id=" + std::to_string(m_name.get()) + ", width=" + std::to_string(width) +
           ", height=" + std::to_string(height) + ", internal_format=" + renderer::ToString(m_internal_format) +
           ", min_filter=" + renderer::ToString(m_min_filter) + ", mag_filter=" + renderer::ToString(m_mag_filter) +
           ", wrap_mode_u=" + renderer::ToString(m_wrap_mode_u) + ", wrap_mode_v=" + renderer::ToString(m_wrap_mode_v) +
           ", border_color=" + math::ToText(m_border_color) + ")";
}

}  // namespace renderer

/*
 * Turns decoded 8-bit pixel data into an OpenGL 2D texture and keeps its sampling parameters. The
 * constructor either decodes an image file or takes shared TextureData, then calls Upload. Upload
 * checks for a current context, picks the GL formats from the channel count and checks the size
 * against the context limit. It then creates the texture name, uploads level 0 under tightly
 * packed unpack state, and applies mipmaps, filters, wrap modes and border colour from the
 * members. The filter and wrap setters convert and validate the enum before touching OpenGL, and
 * record the value only after the GL call.
 */
#include "renderer/texture.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "gl_loader.hpp"
#include "gl_scoped_binding.hpp"
#include "math/vector_text.hpp"

namespace renderer {

namespace {

// Deleter for the GLName handle: glDeleteTextures takes a pointer, so the name arrives by value
// and its address is passed.
void DeleteTextureName(unsigned int name) { glDeleteTextures(1, &name); }

// Uploads read tightly packed rows from client memory, whatever unpack state
// (alignment, row length, skips, a bound pixel buffer) was left by others.
class ScopedPackedUnpack {
public:
    // Saves the four unpack parameters and the unpack buffer, then forces 1-byte row alignment
    // with no skips, so a row of 3 RGB pixels (9 bytes) is not read as padded to 12.
    ScopedPackedUnpack() {
        for (std::size_t i = 0; i < kCount; ++i) glGetIntegerv(kParameters[i], &m_saved[i]);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_saved_buffer);
        // While a buffer is bound, the data pointer would be read as an offset into it, so the
        // buffer is unbound.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
    // Puts the caller's saved values back when the scope ends, including the unpack buffer
    // binding.
    ~ScopedPackedUnpack() {
        for (std::size_t i = 0; i < kCount; ++i) glPixelStorei(kParameters[i], m_saved[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(m_saved_buffer));
    }

    ScopedPackedUnpack(const ScopedPackedUnpack&) = delete;
    ScopedPackedUnpack& operator=(const ScopedPackedUnpack&) = delete;

private:
    static constexpr std::size_t kCount = 4;
    static constexpr GLenum kParameters[kCount] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                                                   GL_UNPACK_SKIP_PIXELS};
    GLint m_saved[kCount] = {};
    GLint m_saved_buffer = 0;
};

struct PixelLayout {
    eTextureIntFormat internal_format;
    GLint gl_internal_format;
    GLenum gl_format;
};

// Only 8-bit storage passes. Four channels are always stored as RGBA8 inside OpenGL, but the
// source is read as BGRA when the data says so.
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

// Shared by the enum converters for values outside every named case.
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

// Magnification never uses mipmaps, so any mipmap filter is refused: LINEAR_MIPMAP_LINEAR throws
// here, although it is accepted as a min filter.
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

// Checks the context before a file is decoded for nothing.
std::shared_ptr<TextureData> LoadForTexture(char const* path) {
    GLContext::RequireCurrent();
    return std::make_shared<TextureData>(path);
}

}  // namespace

// Delegates, so the context check and the decode both happen before the shared constructor stores
// the data.
Texture::Texture(char const* path) : Texture(LoadForTexture(path)) {}

Texture::Texture(std::shared_ptr<TextureData> data) : m_texture_data(std::move(data)) {
    if (!m_texture_data) {
        throw std::invalid_argument("Texture needs TextureData, got none");
    }
    Upload();
}

Texture::~Texture() = default;

void Texture::Upload() {
    GLContext::RequireCurrent();
    const TextureData& data = *m_texture_data;
    const PixelLayout layout = LayoutFor(data);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    // If either side exceeds GL_MAX_TEXTURE_SIZE, this throws before any texture name is created;
    // a 20000 x 10 image fails where the limit is 16384.
    if (data.GetWidth() > max_size || data.GetHeight() > max_size) {
        throw std::runtime_error("Texture of " + std::to_string(data.GetWidth()) + " x " +
                                 std::to_string(data.GetHeight()) + " pixels is larger than this OpenGL allows (" +
                                 std::to_string(max_size) + " x " + std::to_string(max_size) + ")");
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    // The new name goes to m_name with DeleteTextureName as its deleter as soon as it exists, so a
    // later throw in this method does not lose it.
    m_name = GLName(name, &DeleteTextureName);
    m_internal_format = layout.internal_format;

    // This binding covers the upload and every parameter call below it.
    ScopedTextureBinding binding(name);
    {
        // The packed unpack state lasts only for glTexImage2D and is restored before mipmaps are
        // built.
        ScopedPackedUnpack unpack;
        glTexImage2D(GL_TEXTURE_2D, 0, layout.gl_internal_format, data.GetWidth(), data.GetHeight(), 0,
                     layout.gl_format, GL_UNSIGNED_BYTE, data.GetData());
    }
    // A 0-wide or 0-high image has no level to build from, so mipmap generation is skipped.
    if (data.GetWidth() > 0 && data.GetHeight() > 0) glGenerateMipmap(GL_TEXTURE_2D);
    // The members' current values are applied, each passed through the same converters the setters
    // use.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLFilter(m_min_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLMagFilter(m_mag_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLWrap(m_wrap_mode_u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLWrap(m_wrap_mode_v));
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, m_border_color.data());
}

void Texture::Bind() const {
    m_name.RequireUsable("Texture");
    // Always uses texture unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name.get());
}

void Texture::Unbind() const {
    m_name.RequireUsable("Texture");
    glActiveTexture(GL_TEXTURE0);
    // Unbinds whatever 2D texture is on unit 0, not only this one.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Takes a raw GL parameter and value with no conversion, and keeps no member in step; the texture
// stays bound only for this call.
void Texture::SetParameter(unsigned int parameter, int value) {
    m_name.RequireUsable("Texture");
    ScopedTextureBinding binding(m_name.get());
    glTexParameteri(GL_TEXTURE_2D, parameter, value);
}

void Texture::SetBorderColor(math::Vector4<float> const& color) {
    m_name.RequireUsable("Texture");
    ScopedTextureBinding binding(m_name.get());
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color.data());
    // Recorded only after the GL call, so a throw from the usability check leaves the member
    // unchanged.
    m_border_color = color;
}

void Texture::SetMinFilter(eTextureFilter const& filter) {
    SetParameter(GL_TEXTURE_MIN_FILTER, GLFilter(filter));
    // The converter runs before SetParameter, so an invalid filter throws without touching OpenGL
    // or the member.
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
    // Width and height print as 0 when no data is held.
    const int width = m_texture_data ? m_texture_data->GetWidth() : 0;
    const int height = m_texture_data ? m_texture_data->GetHeight() : 0;
    return "Texture(opengl_id=" + std::to_string(m_name.get()) + ", width=" + std::to_string(width) +
           ", height=" + std::to_string(height) + ", internal_format=" + renderer::ToString(m_internal_format) +
           ", min_filter=" + renderer::ToString(m_min_filter) + ", mag_filter=" + renderer::ToString(m_mag_filter) +
           ", wrap_mode_u=" + renderer::ToString(m_wrap_mode_u) + ", wrap_mode_v=" + renderer::ToString(m_wrap_mode_v) +
           ", border_color=" + math::ToText(m_border_color) + ")";
}

}  // namespace renderer

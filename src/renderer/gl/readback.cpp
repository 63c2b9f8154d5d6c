/*
 * Copies pixels out of a framebuffer into a caller's buffer that must have exactly the right size.
 * ReadFramebuffer checks the extents and the byte count, binds the framebuffer for reading inside
 * scoped pack and clamp settings, and gives rows top first either through GL_MESA_pack_invert,
 * when the current context offers it, or by swapping rows in memory after the read. ColorRead and
 * DepthRead choose the format, type and bytes per pixel a read uses, and ReadWindowPixels reads
 * the window's framebuffer as RGBA bytes.
 */
#include "renderer/gl/readback.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/pixel_store.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer {

namespace {

// Walks the indexed extension list one name at a time; the match must be exact, so a name that is
// only a prefix of a longer one does not count.
bool HasExtension(char const* wanted) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<char const*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, wanted) == 0) return true;
    }
    return false;
}

// Asked once per context (the extension list is a few hundred strings).
bool CanPackInverted() {
    struct Answer {
        std::weak_ptr<GLContext> context;
        bool value = false;
    };
    // thread_local, because each thread has its own current context and so its own answer.
    thread_local Answer cached;
    const auto current = GLContext::Current();
    // The two pointers name the same context when neither orders before the other; an expired
    // cache always counts as different, so a new context is asked afresh even if it reuses a
    // deleted one's address.
    const bool same =
        !cached.context.expired() && !cached.context.owner_before(current) && !current.owner_before(cached.context);
    if (!same) {
        cached.context = current;
        cached.value = HasExtension("GL_MESA_pack_invert");
    }
    return cached.value;
}

// GL's rows run bottom to top: swaps them in place through a small stack
// buffer, so a readback allocates nothing.
void FlipRows(unsigned char* pixels, std::size_t row_bytes, int height) {
    unsigned char chunk[4096];
    // Rows meet in the middle: a height of 5 swaps rows 0 and 4, then 1 and 3, and leaves row 2;
    // heights of 0 or 1 swap nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels + static_cast<std::size_t>(top) * row_bytes;
        unsigned char* b = pixels + static_cast<std::size_t>(bottom) * row_bytes;
        // A 10000-byte row is exchanged in pieces of 4096, 4096 and 1808 bytes.
        for (std::size_t done = 0; done < row_bytes; done += sizeof chunk) {
            const std::size_t n = std::min(sizeof chunk, row_bytes - done);
            std::memcpy(chunk, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, chunk, n);
        }
    }
}

// GL_CLAMP_READ_COLOR left at GL_TRUE by other code would clamp float and
// half-float pixels to 0 .. 1 as glReadPixels copies them: a read gives the
// values as stored, so the default (GL_FIXED_ONLY: only normalised formats,
// already in range) holds for the scope and the caller's setting comes back.
class ScopedStoredValues {
public:
    ScopedStoredValues() {
        glGetIntegerv(GL_CLAMP_READ_COLOR, &m_saved);
        if (m_saved != GL_FIXED_ONLY) glClampColor(GL_CLAMP_READ_COLOR, GL_FIXED_ONLY);
    }
    ~ScopedStoredValues() {
        if (m_saved != GL_FIXED_ONLY) glClampColor(GL_CLAMP_READ_COLOR, static_cast<GLenum>(m_saved));
    }

    ScopedStoredValues(const ScopedStoredValues&) = delete;
    ScopedStoredValues& operator=(const ScopedStoredValues&) = delete;

private:
    GLint m_saved = GL_FIXED_ONLY;
};

}  // namespace

PixelRead ColorRead(PixelFormat const& format) {
    if (format.scalar == eScalarType::FLOAT_16) {
        // Half floats come back widened to 32-bit floats, 4 bytes a channel: a four-channel 16-bit
        // float format reads as 16 bytes a pixel, not 8.
        return {format.format, GL_FLOAT, 4 * static_cast<std::size_t>(format.channels)};
    }
    return {format.format, format.type, format.PixelBytes()};
}

// Depth of any stored format reads as one 32-bit float per pixel.
PixelRead DepthRead() { return {GL_DEPTH_COMPONENT, GL_FLOAT, sizeof(float)}; }

void ReadFramebuffer(unsigned int framebuffer, unsigned int read_buffer, PixelRect const& rect, PixelRead const& how,
                     void* out, std::size_t bytes, eRowOrder rows) {
    const int width = rect.width;
    const int height = rect.height;
    if (width < 0 || height < 0) {
        throw std::invalid_argument("cannot read " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels: extents must not be negative");
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * how.pixel_bytes;
    const std::size_t needed = row_bytes * static_cast<std::size_t>(height);
    // The destination must hold the pixels exactly: 3 x 2 RGBA bytes need 3 * 4 * 2 = 24 bytes,
    // and both 23 and 25 are refused.
    if (bytes != needed) {
        throw std::invalid_argument("reading " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels needs " + std::to_string(needed) + " bytes, the destination has " +
                                    std::to_string(bytes));
    }
    // An empty rectangle returns before any binding or GL call.
    if (needed == 0) return;
    const bool top_first = rows == eRowOrder::TOP_FIRST;
    const bool invert = top_first && CanPackInverted();
    {
        ScopedFramebufferBinding binding(framebuffer, kReadFramebuffer);
        // A read_buffer of 0 leaves the framebuffer's own read buffer in place.
        if (read_buffer != 0) glReadBuffer(read_buffer);
        ScopedPackedPack pack;
        ScopedPackInvert inverted(invert);
        ScopedStoredValues stored;
        // The scopes close after the read in reverse order, so the caller's clamp setting, pack
        // settings and binding are back before any rows are flipped.
        glReadPixels(rect.x, rect.y, width, height, how.format, how.type, out);
    }
    // Without the extension GL delivers the bottom row first, so the rows are reordered in memory
    // here.
    if (top_first && !invert) FlipRows(static_cast<unsigned char*>(out), row_bytes, height);
}

void ReadWindowPixels(int width, int height, unsigned char* out, std::size_t bytes) {
    GLContext::RequireCurrent();
    // The buffer must hold 4 bytes a pixel: an 800 x 600 window needs 800 * 600 * 4 = 1,920,000
    // bytes.
    ReadFramebuffer(0, 0, PixelRect{0, 0, width, height}, PixelRead{GL_RGBA, GL_UNSIGNED_BYTE, 4}, out, bytes);
}

}  // namespace renderer

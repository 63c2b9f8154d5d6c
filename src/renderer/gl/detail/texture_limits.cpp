/*
 * Validates a texture's extents against the current context's size limits before any GL object is
 * made. CheckTextureExtents picks the per-side limit for the kind of texture and narrows it to the
 * renderbuffer limit when the texture must be renderable. It then checks depth either as a layer
 * count or as a third side, and finally checks that cube faces are square. Every limit is read
 * with glGetIntegerv, so the values come from whichever context is current when the check runs.
 */
#include "gl/detail/texture_limits.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/typed_texture.hpp"

namespace renderer {

namespace {

// Starts at 0, so if the query leaves the value unwritten, the limit is 0 and every size is
// refused.
GLint Limit(GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

// Builds messages such as "texture of 5000 x 10 pixels: each side must be 1 .. 4096
// (GL_MAX_TEXTURE_SIZE of this OpenGL context)".
[[noreturn]] void Refuse(char const* what, std::string const& extents, int minimum, GLint limit, char const* name) {
    throw std::invalid_argument(std::string(what) + " of " + extents + ": each side must be " +
                                std::to_string(minimum) + " .. " + std::to_string(limit) + " (" + name +
                                " of this OpenGL context)");
}

}  // namespace

void CheckTextureExtents(char const* what, eTextureKind kind, int width, int height, int depth, int minimum,
                         bool renderable) {
    GLint side = Limit(kind == eTextureKind::TEXTURE_CUBE ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                       : kind == eTextureKind::TEXTURE_3D ? GL_MAX_3D_TEXTURE_SIZE
                                                          : GL_MAX_TEXTURE_SIZE);
    char const* side_name = kind == eTextureKind::TEXTURE_CUBE ? "GL_MAX_CUBE_MAP_TEXTURE_SIZE"
                            : kind == eTextureKind::TEXTURE_3D ? "GL_MAX_3D_TEXTURE_SIZE"
                                                               : "GL_MAX_TEXTURE_SIZE";
    // The tighter of the two limits wins: for example, a texture limit of 16384 and a renderbuffer
    // limit of 8192 give 8192.
    if (renderable) {
        side = std::min(side, Limit(GL_MAX_RENDERBUFFER_SIZE));
        side_name = "GL_MAX_TEXTURE_SIZE and GL_MAX_RENDERBUFFER_SIZE";
    }
    // Plain 2D textures show only "w x h"; every other kind appends depth, as in "64 x 64 x 6
    // pixels".
    const std::string extents = std::to_string(width) + " x " + std::to_string(height) +
                                (kind == eTextureKind::TEXTURE_2D ? "" : " x " + std::to_string(depth)) + " pixels";
    if (width < minimum || height < minimum || width > side || height > side) {
        Refuse(what, extents, minimum, side, side_name);
    }
    // Depth counts layers for 2D arrays and is a third side for 3D textures; the other kinds leave
    // it unchecked.
    if (kind == eTextureKind::TEXTURE_2D_ARRAY) {
        const GLint layers = Limit(GL_MAX_ARRAY_TEXTURE_LAYERS);
        if (depth < minimum || depth > layers)
            Refuse(what, extents, minimum, layers, "GL_MAX_ARRAY_TEXTURE_LAYERS layers");
    } else if (kind == eTextureKind::TEXTURE_3D) {
        if (depth < minimum || depth > side) Refuse(what, extents, minimum, side, side_name);
    } else if (kind == eTextureKind::TEXTURE_CUBE && width != height) {
        // Square faces are checked only after both sides are known to be within range.
        throw std::invalid_argument(std::string(what) + " of " + extents + ": cube map faces must be square");
    }
}

}  // namespace renderer

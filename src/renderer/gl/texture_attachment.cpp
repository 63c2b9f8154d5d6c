/*
 * Validates a texture image and attaches it to a framebuffer attachment point. The image can be a
 * whole mipmap level or a single layer, face or slice of it. Check rejects a missing or unusable
 * texture, a level or layer the texture does not have, and a format that does not fit the colour
 * or depth point. AttachTo validates nothing and picks its GL call from the kind and layer alone,
 * so Check has to run first for those rules to hold. Describe and Extents report what an
 * attachment covers, and Overlaps tells whether two attachments share an image.
 */
#include "renderer/gl/texture_attachment.hpp"

#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

namespace {

// Gives the noun used in messages for one layer of a kind: a cube has faces, a 3D texture has
// slices, and 2D and array textures fall through to the generic word.
char const* LayerWord(eTextureKind kind) {
    switch (kind) {
        case eTextureKind::TEXTURE_CUBE:
            return "face";
        case eTextureKind::TEXTURE_3D:
            return "slice";
        case eTextureKind::TEXTURE_2D:
        case eTextureKind::TEXTURE_2D_ARRAY:
            break;
    }
    return "layer";
}

// Core GL renders into one-, two- and four-channel colour formats of every
// type, but into three-channel ones only when they are normalised (rgb8,
// rgb16): rgb16f, rgb32f and the rgb integer formats are not colour-renderable.
bool ColorRenderable(PixelFormat const& format) {
    return format.IsColor() && (format.channels != 3 || format.sampled_as == eSampledAs::NORMALIZED);
}

}  // namespace

// A single-layer attachment covers one image, so the depth drops to 1; a layered one keeps the
// level's full depth, for example 6 for a cube.
LevelExtents TextureAttachment::Extents() const {
    LevelExtents e = texture->GetLevelExtents(level);
    if (!IsLayered()) e.depth = 1;
    return e;
}

std::string TextureAttachment::Describe() const {
    std::string text = texture->GetKindName();
    if (level != 0) text += " level " + std::to_string(level);
    // A layered attachment covers every layer, so no layer number is added after it.
    if (IsLayered()) return text + " (layered)";
    if (layer != kAllLayers) text += std::string(" ") + LayerWord(texture->GetKind()) + " " + std::to_string(layer);
    return text;
}

// The order matters: GetLevelExtents has to succeed before the layer bound can be read from
// e.depth. The depth flag picks which format rule applies. Every failure is an invalid_argument
// whose message starts with what.
void TextureAttachment::Check(std::string const& what, bool depth) const {
    if (!texture) throw std::invalid_argument(what + " is None: give a texture");
    texture->RequireUsable();
    const eTextureKind kind = texture->GetKind();
    const LevelExtents e = texture->GetLevelExtents(level);  // refuses a level the texture does not have
    if (kind == eTextureKind::TEXTURE_2D && layer != kAllLayers) {
        throw std::invalid_argument(what + ": a Texture2D has one image per level, it takes no layer (got " +
                                    std::to_string(layer) + ")");
    }
    // Layers are counted at the requested level, so a 3D texture of depth 8 has slices 0 .. 1 at
    // level 2, while a cube keeps faces 0 .. 5 at every level because only 3D depth halves.
    if (kind != eTextureKind::TEXTURE_2D && layer != kAllLayers && (layer < 0 || layer >= e.depth)) {
        throw std::invalid_argument(what + ": the " + texture->GetKindName() + " has " + LayerWord(kind) + "s 0 .. " +
                                    std::to_string(e.depth - 1) + (level ? " at level " + std::to_string(level) : "") +
                                    ", not " + std::to_string(layer));
    }
    PixelFormat const& format = texture->GetFormat();
    if (depth && !format.IsDepth()) {
        throw std::invalid_argument(what + ": '" + format.name +
                                    "' is a colour format; the depth attachment takes depth16, depth24, depth32f, "
                                    "depth24_stencil8 or depth32f_stencil8");
    }
    if (!depth && format.IsDepth()) {
        throw std::invalid_argument(what + ": '" + format.name + "' is a depth format: attach it as depth=");
    }
    if (!depth && !ColorRenderable(format)) {
        throw std::invalid_argument(what + ": OpenGL cannot render into '" + format.name +
                                    "' (three-channel formats are colour-renderable only as rgb8 or rgb16): use the "
                                    "four-channel format");
    }
}

// Attaches to whatever framebuffer is bound to GL_DRAW_FRAMEBUFFER, so the caller binds it first;
// point is the GL attachment enum.
void TextureAttachment::AttachTo(unsigned int point) const {
    const GLuint name = texture->GetOpenGLId();
    if (texture->GetKind() == eTextureKind::TEXTURE_2D) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, name, level);
    } else if (IsLayered()) {
        glFramebufferTexture(GL_DRAW_FRAMEBUFFER, point, name, level);
    } else if (texture->GetKind() == eTextureKind::TEXTURE_CUBE) {
        // Cube faces are consecutive GL targets, so layer 3 selects the fourth face target after
        // POSITIVE_X.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer),
                               name, level);
    } else {
        // Arrays and 3D textures take a single layer or slice index directly.
        glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, point, name, level, layer);
    }
}

// Two attachments touch the same image only when they share a texture and a level. Either side
// covering all layers overlaps any layer of the other. Since Check keeps every Texture2D at
// kAllLayers, two Texture2D attachments of the same level always overlap. A null texture overlaps
// nothing.
bool TextureAttachment::Overlaps(TextureAttachment const& other) const {
    if (!texture || texture != other.texture || level != other.level) return false;
    return layer == other.layer || layer == kAllLayers || other.layer == kAllLayers;
}

}  // namespace renderer

#pragma once

#include <memory>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/typed_texture.hpp"

namespace renderer {

// One texture image a render target draws into: mipmap level `level` of
// `texture`, and of a cube map, array or 3D texture either one face, layer or
// slice (`layer` >= 0) or all of them at once (`layer` == kAllLayers: a
// layered attachment, where the geometry shader's gl_Layer picks the image).
// A Texture2D has one image per level: its `layer` is kAllLayers.
struct KORVANE_API TextureAttachment {
    static constexpr int kAllLayers = -1;

    std::shared_ptr<TypedTexture> texture;
    int level = 0;
    int layer = kAllLayers;

    bool IsLayered() const { return texture && layer == kAllLayers && texture->GetKind() != eTextureKind::TEXTURE_2D; }
    // Pixels of the attached level (width, height; depth the layer count when layered, else 1).
    LevelExtents Extents() const;
    // "Texture2D level 1", "TextureCube face 3", "TextureArray (layered)": for messages.
    std::string Describe() const;
    // A null texture, a texture unusable on the current context, a level or
    // layer outside the texture, or a format that cannot be attached where
    // asked (`depth`: the depth attachment, else a colour one) throw
    // std::invalid_argument (std::runtime_error for a texture of another
    // context or one whose context is gone) naming `what`.
    void Check(std::string const& what, bool depth) const;
    // Attaches to `point` of the framebuffer bound to GL_DRAW_FRAMEBUFFER.
    KORVANE_LOCAL void AttachTo(unsigned int point) const;
    // Whether both name the same image (or overlap: one layered, one a layer of the same level).
    bool Overlaps(TextureAttachment const& other) const;
};

}  // namespace renderer

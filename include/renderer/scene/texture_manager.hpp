#pragma once

#include <memory>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/scene/named_slots.hpp"

namespace renderer {

// Textures cached by name in 128 dense slots: slots 0 .. count-1 always hold
// a texture, and deleting one moves the last entry into the freed slot.
class KORVANE_API TextureManager {
public:
    static constexpr unsigned int kMaxTextures = 128;

    TextureManager() = default;

    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Loads the image file at `path` and caches it under `name`, replacing an
    // entry of that name. Throws what Texture(path) throws,
    // std::invalid_argument for a path holding a NUL character, and
    // std::length_error when all slots are in use; the cache is then unchanged.
    std::shared_ptr<Texture> LoadTexture(std::string const& name, std::string const& path);
    // Caches a share of `texture` under `name`, as LoadTexture does. An empty
    // texture throws std::invalid_argument.
    void CacheTexture(std::string const& name, std::shared_ptr<Texture> texture);
    // Empty for a name that is not cached.
    std::shared_ptr<Texture> GetTexture(std::string const& name) const;
    // Does nothing for a name that is not cached.
    void DeleteTexture(std::string const& name);
    // Throws std::out_of_range for an index at or beyond the count.
    std::shared_ptr<Texture> GetTextureByIndex(unsigned int index) const;

    unsigned int GetNumTextures() const { return m_textures.Count(); }

    std::string ToString() const;

private:
    NamedSlots<Texture, kMaxTextures> m_textures{"TextureManager", "textures"};
};

}  // namespace renderer

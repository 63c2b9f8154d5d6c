/*
 * Keeps textures by name in a store that this manager forwards to. It loads textures from image
 * files or caches ones built elsewhere, and looks them up by name or by index.
 */
#include "renderer/scene/texture_manager.hpp"

#include <stdexcept>
#include <utility>

namespace renderer {

std::shared_ptr<Texture> TextureManager::LoadTexture(std::string const& name, std::string const& path) {
    // Cut at a NUL, the path would name another file.
    if (path.find('\0') != std::string::npos) {
        throw std::invalid_argument("image path contains a NUL character");
    }
    // Refuse before decoding anything when the texture could not be stored.
    m_textures.RequireRoomFor(name);
    // Decoding and uploading happen inside the Texture constructor, after both the path check and
    // the room check.
    auto texture = std::make_shared<Texture>(path.c_str());
    m_textures.Store(name, texture);
    return texture;
}

void TextureManager::CacheTexture(std::string const& name, std::shared_ptr<Texture> texture) {
    if (!texture) {
        throw std::invalid_argument("TextureManager cannot cache an empty texture under the name '" + name + "'");
    }
    // Unlike the shader manager, the caller chooses the name here.
    m_textures.Store(name, std::move(texture));
}

std::shared_ptr<Texture> TextureManager::GetTexture(std::string const& name) const { return m_textures.Find(name); }

void TextureManager::DeleteTexture(std::string const& name) { m_textures.Erase(name); }

std::shared_ptr<Texture> TextureManager::GetTextureByIndex(unsigned int index) const { return m_textures.At(index); }

std::string TextureManager::ToString() const {
    // Only the count is printed, not the names.
    return "TextureManager(num_textures=" + std::to_string(m_textures.Count()) + ")";
}

}  // namespace renderer

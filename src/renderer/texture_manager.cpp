/*
 * Stores up to kMaxTextures textures in a fixed array reached through a name-to-slot map, and
 * keeps slots 0 to m_num_textures-1 filled. Loading builds a texture from a file and then stores
 * it, and caching stores a caller's texture. A name that is already present is replaced in its
 * slot. Deleting moves the last texture into the freed slot, so the indices of other textures can
 * change.
 */
#include "renderer/texture_manager.hpp"

#include <stdexcept>
#include <utility>

namespace renderer {

std::shared_ptr<Texture> TextureManager::LoadTexture(std::string const& name, std::string const& path) {
    // The texture is decoded and uploaded before Store checks for room, so a full manager throws
    // only after that work is done.
    auto texture = std::make_shared<Texture>(path.c_str());
    Store(name, texture);
    return texture;
}

void TextureManager::CacheTexture(std::string const& name, std::shared_ptr<Texture> texture) {
    if (!texture) {
        throw std::invalid_argument("TextureManager cannot cache an empty texture under the name '" + name + "'");
    }
    Store(name, std::move(texture));
}

void TextureManager::Store(std::string const& name, std::shared_ptr<Texture> texture) {
    const auto found = m_slots.find(name);
    if (found != m_slots.end()) {
        m_textures[found->second] = std::move(texture);
        return;
    }
    // Only a new name needs a slot; replacing a known name works even when the manager is full.
    if (m_num_textures == kMaxTextures) {
        throw std::length_error("TextureManager is full: it holds " + std::to_string(kMaxTextures) +
                                " textures; delete one before caching '" + name + "'");
    }
    m_slots.emplace(name, m_num_textures);
    m_textures[m_num_textures] = std::move(texture);
    ++m_num_textures;
}

std::shared_ptr<Texture> TextureManager::GetTexture(std::string const& name) const {
    const auto found = m_slots.find(name);
    return found == m_slots.end() ? nullptr : m_textures[found->second];
}

void TextureManager::DeleteTexture(std::string const& name) {
    const auto found = m_slots.find(name);
    if (found == m_slots.end()) return;
    const unsigned int freed = found->second;
    const unsigned int last = m_num_textures - 1;
    m_slots.erase(found);
    // Keep the slots dense: the last entry moves into the freed slot.
    if (freed != last) {
        // The map has no reverse lookup, so the entry pointing at the last slot is found by
        // scanning every name.
        for (auto& entry : m_slots) {
            if (entry.second == last) {
                entry.second = freed;
                break;
            }
        }
        m_textures[freed] = std::move(m_textures[last]);
    }
    m_textures[last].reset();
    --m_num_textures;
}

std::shared_ptr<Texture> TextureManager::GetTextureByIndex(unsigned int index) const {
    if (index >= m_num_textures) {
        throw std::out_of_range("TextureManager index " + std::to_string(index) + " is out of range: it holds " +
                                std::to_string(m_num_textures) + " textures");
    }
    return m_textures[index];
}

std::string TextureManager::ToString() const {
    return "TextureManager(num_textures=" + std::to_string(m_num_textures) + ")";
}

}  // namespace renderer

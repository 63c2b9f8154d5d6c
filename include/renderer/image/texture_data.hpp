#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "renderer/api.hpp"
#include "renderer/image/texture_format.hpp"

namespace renderer {

// Releases the pixel memory of a TextureData: pages mapped for it alone
// (`mapped_bytes` long, the pixels `mapped_offset` bytes into them) for large
// images, else memory from new[].
struct KORVANE_API PixelRelease {
    std::size_t mapped_bytes = 0;
    std::size_t mapped_offset = 0;
    void operator()(unsigned char* pixels) const noexcept;
};

// An image in main memory: width x height pixels of `channels` bytes each,
// row after row from the top. The object owns its pixels; it is neither
// copyable nor movable, so shared owners (Texture, NumPy views) can keep it.
class KORVANE_API TextureData {
public:
    // Decodes a PNG or JPEG file into 8-bit RGB or RGBA. A null path throws
    // std::invalid_argument; a missing, unreadable, broken or oversized file
    // std::runtime_error.
    explicit TextureData(char const* path);
    // Copies width * height * channels bytes from `data`, which is read only
    // during the call. Format RGBA for 4 channels, RGB otherwise; no path.
    TextureData(int width, int height, int channels, unsigned char const* data);
    // The description of an image that lives only in GL (a render target's
    // colour): its extents and storage, and no pixels in main memory.
    KORVANE_LOCAL TextureData(int width, int height, int channels, eStorageType storage);

    using Pixels = std::unique_ptr<unsigned char[], PixelRelease>;

    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    TextureData(TextureData&&) = delete;
    TextureData& operator=(TextureData&&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetChannels() const { return m_channels; }
    eStorageType GetStorage() const { return m_storage; }
    eTextureFormat GetFormat() const { return m_format; }
    std::string GetImagePath() const { return m_image_path; }

    // Null for an image without pixels (a zero extent).
    unsigned char* GetData() { return m_data.get(); }
    unsigned char const* GetData() const { return m_data.get(); }

    std::string ToString() const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    eStorageType m_storage = eStorageType::UINT_8;
    eTextureFormat m_format = eTextureFormat::RGB;
    std::string m_image_path;
    Pixels m_data;
};

}  // namespace renderer

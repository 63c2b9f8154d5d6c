/*
 * Holds pixel data with its size, channel count and format, filled either by decoding an image
 * file or by copying a caller's buffer. The byte count is checked for negative extents and for
 * overflow before any copy. The format is RGBA for four channels and RGB for any other count.
 */
#include "renderer/texture_data.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "renderer/image_decoder.hpp"

namespace renderer {

namespace {

// Multiplies width, height and channels in size_t, comparing each factor against the maximum
// divided by the partial product first, so a product that would wrap throws instead; 100000 x
// 100000 x 4 fits in a 64-bit size_t and returns 40000000000.
std::size_t ByteCount(int width, int height, int channels) {
    if (width < 0 || height < 0 || channels < 0) {
        throw std::invalid_argument("TextureData of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels with " + std::to_string(channels) +
                                    " channels: extents must not be negative");
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto c = static_cast<std::size_t>(channels);
    constexpr auto kMax = std::numeric_limits<std::size_t>::max();
    // A zero extent makes the partial product 0 and skips the division, so no division by zero
    // happens.
    if ((w != 0 && h > kMax / w) || (w * h != 0 && c > kMax / (w * h))) {
        throw std::overflow_error("TextureData of " + std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels with " + std::to_string(channels) + " channels is too large to address");
    }
    return w * h * c;
}

}  // namespace

TextureData::TextureData(char const* path) {
    if (path == nullptr) {
        throw std::invalid_argument("TextureData needs an image path, got none");
    }
    auto image = DecodeImageFile(path);
    m_width = image.width;
    m_height = image.height;
    m_channels = image.channels;
    m_format = image.channels == 4 ? eTextureFormat::RGBA : eTextureFormat::RGB;
    m_image_path = path;
    m_data = std::move(image.pixels);
}

TextureData::TextureData(int width, int height, int channels, unsigned char const* data)
    : m_width(width),
      m_height(height),
      m_channels(channels),
      m_format(channels == 4 ? eTextureFormat::RGBA : eTextureFormat::RGB) {
    const std::size_t byte_count = ByteCount(width, height, channels);
    // An empty image, such as 0 x 10, keeps no buffer and needs no data pointer.
    if (byte_count == 0) return;
    if (data == nullptr) {
        throw std::invalid_argument("TextureData of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels was given no pixel data");
    }
    m_data = AllocatePixels(byte_count);
    std::memcpy(m_data.get(), data, byte_count);
}

std::string TextureData::ToString() const {
    return "TextureData(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", channels=" + std::to_string(m_channels) + ", format=" + renderer::ToString(m_format) +
           ", storage=" + renderer::ToString(m_storage) + ", image_path=\"" + m_image_path + "\")";
}

}  // namespace renderer

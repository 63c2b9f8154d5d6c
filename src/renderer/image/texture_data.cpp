#include "renderer/image/texture_data.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "renderer/image/image_decoder.hpp"

namespace renderer {

namespace {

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
    if ((w != 0 && h > kMax / w) || (w * h != 0 && c > kMax / (w * h))) {
        throw std::overflow_error("TextureData of " + std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels with " + std::to_string(channels) + " channels is too large to address");
    }
    return w * h * c;
}

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Below this the heap hands out memory it has already touched, which beats a
// fresh mapping; above it a mapping of its own is about twice as fast to fill
// (bench/pixel_allocation.cpp on a 2-core machine: mmap 21-50% slower up to
// 31 MiB, 92-122% faster from 32 MiB).
constexpr std::size_t kOwnMappingBytes = std::size_t{32} << 20;

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// A copy runs at memory speed only when its destination sits at the same
// offset within a 4 KiB page as its source: a destination a few bytes behind
// makes the CPU take the copy's stores for ones its next loads depend on (4K
// aliasing). NumPy's large arrays start 16 bytes into a page; a 64 MiB copy
// from one into a page-aligned mapping took 9.4 ms, into the same offset 7.4.
constexpr std::size_t kAliasingPageBytes = 4096;

// Memory touched for the first time costs a page fault per 4 KiB page, which
// bounds a copy into a fresh large buffer far below memory speed. Images of a
// 32 MiB or more therefore get a mapping of their own, aligned to huge
// pages and marked for them (a hint that does nothing where the kernel has
// transparent huge pages off), with the pixels at `source`'s page offset;
// smaller ones come from the heap.
TextureData::Pixels AllocatePixelMemory(std::size_t bytes, void const* source) {
    if (bytes < kOwnMappingBytes) return TextureData::Pixels(AllocatePixels(bytes).release());
    if (bytes > std::numeric_limits<std::size_t>::max() - 3 * kHugePageBytes) throw std::bad_alloc();
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(source) % kAliasingPageBytes;
    const std::size_t length = RoundUp(bytes + offset, kHugePageBytes);
    const std::size_t reserved = length + kHugePageBytes;
    void* mapping = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
    const std::uintptr_t end = start + reserved;
    if (aligned > start) munmap(mapping, aligned - start);
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    auto* mapped = reinterpret_cast<unsigned char*>(aligned);
    madvise(mapped, length, MADV_HUGEPAGE);
    return TextureData::Pixels(mapped + offset, PixelRelease{length, offset});
}

}  // namespace

void PixelRelease::operator()(unsigned char* pixels) const noexcept {
    if (mapped_bytes != 0) {
        munmap(pixels - mapped_offset, mapped_bytes);
    } else {
        std::default_delete<unsigned char[]>()(pixels);
    }
}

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
    m_data = Pixels(image.pixels.release());
}

TextureData::TextureData(int width, int height, int channels, unsigned char const* data)
    : m_width(width),
      m_height(height),
      m_channels(channels),
      m_format(channels == 4 ? eTextureFormat::RGBA : eTextureFormat::RGB) {
    const std::size_t byte_count = ByteCount(width, height, channels);
    if (byte_count == 0) return;
    if (data == nullptr) {
        throw std::invalid_argument("TextureData of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels was given no pixel data");
    }
    m_data = AllocatePixelMemory(byte_count, data);
    std::memcpy(m_data.get(), data, byte_count);
}

TextureData::TextureData(int width, int height, int channels, eStorageType storage)
    : m_width(width),
      m_height(height),
      m_channels(channels),
      m_storage(storage),
      m_format(channels == 4 ? eTextureFormat::RGBA : eTextureFormat::RGB) {
    ByteCount(width, height, channels);
}

std::string TextureData::ToString() const {
    return "TextureData(width=" + std::to_string(m_width) + ", height=" + std::to_string(m_height) +
           ", channels=" + std::to_string(m_channels) + ", format=" + renderer::ToString(m_format) +
           ", storage=" + renderer::ToString(m_storage) + ", image_path=\"" + m_image_path + "\")";
}

}  // namespace renderer

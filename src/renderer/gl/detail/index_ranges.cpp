/*
 * Answers "largest index in this range" for an index buffer read back from GL. The constructor
 * copies the bytes through GL_COPY_READ_BUFFER, widens them to unsigned int according to the index
 * size, and records the largest index of each kBlock-sized block. Largest then combines the stored
 * maxima of whole blocks with direct scans of the partial ends.
 */
#include "gl/detail/index_ranges.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"

namespace renderer {

namespace {

// memcpy copies each T out of the byte buffer without reading the bytes' storage through a T
// pointer.
template <typename T>
std::vector<unsigned int> Widened(std::vector<unsigned char> const& bytes, std::size_t count) {
    std::vector<unsigned int> indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, bytes.data() + i * sizeof(T), sizeof(T));
        indices[i] = value;
    }
    return indices;
}

}  // namespace

IndexRanges::IndexRanges(unsigned int buffer, std::size_t count, unsigned int index_size) {
    std::vector<unsigned char> bytes(count * index_size);
    if (!bytes.empty()) {
        // Reading through the copy-read target, restored on exit, leaves the element array binding
        // of any bound vertex array as it was.
        ScopedBufferBinding read(buffer, {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING});
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    }
    switch (index_size) {
        case 1:
            m_indices = Widened<std::uint8_t>(bytes, count);
            break;
        case 2:
            m_indices = Widened<std::uint16_t>(bytes, count);
            break;
        // Any size other than 1 or 2 is read as 4-byte indices.
        default:
            m_indices = Widened<std::uint32_t>(bytes, count);
            break;
    }
    for (std::size_t begin = 0; begin < m_indices.size(); begin += kBlock) {
        m_block_largest.push_back(LargestOf(begin, std::min(begin + kBlock, m_indices.size())));
    }
}

unsigned int IndexRanges::LargestOf(std::size_t begin, std::size_t end) const {
    return begin >= end ? 0u
                        : *std::max_element(m_indices.begin() + static_cast<std::ptrdiff_t>(begin),
                                            m_indices.begin() + static_cast<std::ptrdiff_t>(end));
}

unsigned int IndexRanges::Largest(std::size_t first, std::size_t count) const {
    const std::size_t end = first + count;
    // first_whole rounds first up to a block boundary and end_whole rounds end down. For example,
    // first 100 and count 600 give end 700, first_whole 1 and end_whole 2: block 1 (indices 256 to
    // 511) comes from m_block_largest, and 100..255 and 512..699 are scanned.
    const std::size_t first_whole = (first + kBlock - 1) / kBlock, end_whole = end / kBlock;
    // No whole block lies inside the range, so it is scanned directly. For example, first 10 and
    // count 20 give first_whole 1 and end_whole 0.
    if (first_whole >= end_whole) return LargestOf(first, end);
    unsigned int largest = std::max(LargestOf(first, first_whole * kBlock), LargestOf(end_whole * kBlock, end));
    for (std::size_t block = first_whole; block < end_whole; ++block)
        largest = std::max(largest, m_block_largest[block]);
    return largest;
}

}  // namespace renderer

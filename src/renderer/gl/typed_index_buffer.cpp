/*
 * Builds an index buffer whose largest index is found by scanning the given indices, and passes
 * that value to the IndexBuffer base constructor.
 */
#include "renderer/gl/typed_index_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace renderer {

namespace {

template <typename T>
unsigned int LargestOf(void const* indices, unsigned int count) {
    auto const* values = static_cast<T const*>(indices);
    // An empty list yields 0; otherwise the maximum element is widened to unsigned int, so uint16
    // indices {0, 7, 3} give 7.
    return count == 0 ? 0u : static_cast<unsigned int>(*std::max_element(values, values + count));
}

// Reads the indices as 1-, 2- or 4-byte unsigned values. Any other size throws here, before the
// base class is constructed.
unsigned int LargestIndex(void const* indices, unsigned int count, unsigned int index_size) {
    switch (index_size) {
        case 1:
            return LargestOf<std::uint8_t>(indices, count);
        case 2:
            return LargestOf<std::uint16_t>(indices, count);
        case 4:
            return LargestOf<std::uint32_t>(indices, count);
        default:
            throw std::invalid_argument("IndexBuffer indices are 1, 2 or 4 bytes, not " + std::to_string(index_size));
    }
}

}  // namespace

TypedIndexBuffer::TypedIndexBuffer(eBufferUsage usage, unsigned int count, void const* indices, unsigned int index_size)
    : IndexBuffer(usage, count, indices, index_size, LargestIndex(indices, count, index_size)) {}

}  // namespace renderer

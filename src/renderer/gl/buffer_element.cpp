/*
 * Gives each element type its component count and byte size, and prints a BufferElement.
 */
#include "renderer/gl/buffer_element.hpp"

#include <string>

namespace renderer {

namespace {

// Each component, float or int, counts 4 bytes, so FLOAT_3 is 3 × 4 = 12 bytes.
constexpr std::uint32_t kComponentBytes = 4;

}  // namespace

std::uint32_t GetElementCount(eElementType const& type) {
    switch (type) {
        case eElementType::FLOAT_1:
        case eElementType::INT_1:
            return 1;
        case eElementType::FLOAT_2:
        case eElementType::INT_2:
            return 2;
        case eElementType::FLOAT_3:
        case eElementType::INT_3:
            return 3;
        case eElementType::FLOAT_4:
        case eElementType::INT_4:
            return 4;
    }
    // Reached only for a value that none of the eight cases match, such as an integer cast to
    // eElementType; the message shows that integer.
    throw std::invalid_argument("unknown element type " + std::to_string(static_cast<int>(type)));
}

std::uint32_t GetElementSize(eElementType const& type) { return kComponentBytes * GetElementCount(type); }

std::string BufferElement::ToString() const {
    return "BufferElement(name=" + name + ", type=" + renderer::ToString(type) + ", count=" + std::to_string(count) +
           ", size=" + std::to_string(size) + ", offset=" + std::to_string(offset) +
           ", normalized=" + (normalized ? "True" : "False") + ")";
}

}  // namespace renderer

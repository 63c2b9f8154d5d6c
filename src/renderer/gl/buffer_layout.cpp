/*
 * Builds a vertex layout by appending elements in order. The constructor and AddElement both go
 * through Append, which gives each element the stride so far as its offset and then grows the
 * stride by the element's size.
 */
#include "renderer/gl/buffer_layout.hpp"

#include <limits>
#include <stdexcept>
#include <utility>

namespace renderer {

BufferLayout::BufferLayout(std::vector<BufferElement> elements) {
    m_elements.reserve(elements.size());
    for (auto& element : elements) {
        Append(std::move(element));
    }
}

void BufferLayout::AddElement(BufferElement element) { Append(std::move(element)); }

BufferElement BufferLayout::GetElementByIndex(std::size_t index) const {
    if (index >= m_elements.size()) {
        throw std::out_of_range("BufferLayout: element index " + std::to_string(index) +
                                " is out of range (the layout has " + std::to_string(m_elements.size()) + " elements)");
    }
    return m_elements[index];
}

void BufferLayout::Append(BufferElement element) {
    // Summed in 64 bits so overflow is caught before any change: a stride of 4294967292 plus 16
    // bytes gives 4294967308, which is refused and leaves the layout as it was.
    const std::uint64_t stride = std::uint64_t{m_stride} + element.size;
    if (stride > std::numeric_limits<std::uint32_t>::max()) {
        throw std::overflow_error("BufferLayout: adding element '" + element.name + "' of " +
                                  std::to_string(element.size) + " bytes makes the stride exceed 4294967295 bytes");
    }
    // Overwrites any offset the caller set: elements of 12 and 8 bytes get offsets 0 and 12, and
    // the stride becomes 20.
    element.offset = m_stride;
    m_stride = static_cast<std::uint32_t>(stride);
    m_elements.push_back(std::move(element));
}

std::string BufferLayout::ToString() const {
    std::string text = "BufferLayout(stride=" + std::to_string(m_stride) + ", elements=[";
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (i > 0) text += ", ";
        text += m_elements[i].ToString();
    }
    return text + "])";
}

}  // namespace renderer

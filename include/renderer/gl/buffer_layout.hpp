#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/buffer_element.hpp"

namespace renderer {

// The attributes of one vertex, in order. Offsets are the running sum of the
// element sizes and the stride is their total; both are kept up to date here.
class KORVANE_API BufferLayout {
public:
    BufferLayout() = default;
    explicit BufferLayout(std::vector<BufferElement> elements);

    // Appends a copy placed after the current last element.
    void AddElement(BufferElement element);
    // A copy of element `index`; std::out_of_range at or past the end.
    BufferElement GetElementByIndex(std::size_t index) const;

    std::size_t num_elements() const { return m_elements.size(); }
    std::uint32_t GetStride() const { return m_stride; }
    std::vector<BufferElement> const& GetElements() const { return m_elements; }

    std::string ToString() const;

private:
    // Places `element` at the current end of the vertex; std::overflow_error
    // when the stride would no longer fit 32 bits.
    KORVANE_LOCAL void Append(BufferElement element);

    std::uint32_t m_stride = 0;
    std::vector<BufferElement> m_elements;
};

}  // namespace renderer

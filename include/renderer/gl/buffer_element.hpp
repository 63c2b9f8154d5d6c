#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"

namespace renderer {

// Components of an attribute of this type (FLOAT_n and INT_n: n), and its size
// in bytes (4 per component). A value that names no type throws
// std::invalid_argument.
KORVANE_API std::uint32_t GetElementCount(eElementType const& type);
KORVANE_API std::uint32_t GetElementSize(eElementType const& type);

// One vertex attribute. A plain record: assigning one member never recomputes
// another; the layout that holds the element maintains `offset`.
struct KORVANE_API BufferElement {
    std::string name = "none";
    eElementType type = eElementType::FLOAT_3;
    std::uint32_t count = 3;
    std::uint32_t size = 12;
    std::uint32_t offset = 0;
    bool normalized = false;

    BufferElement() = default;

    // `name` is a NUL-terminated string; a null pointer throws std::logic_error.
    BufferElement(char const* name_text, eElementType element_type, bool is_normalized)
        : name(RequireText(name_text)),
          type(element_type),
          count(GetElementCount(element_type)),
          size(GetElementSize(element_type)),
          normalized(is_normalized) {}

    std::string ToString() const;

private:
    static char const* RequireText(char const* text) {
        if (text == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
        return text;
    }
};

}  // namespace renderer

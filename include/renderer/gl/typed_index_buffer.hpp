#pragma once

#include <cstddef>

#include "renderer/api.hpp"
#include "renderer/gl/index_buffer.hpp"

namespace renderer {

// An index buffer of 8-, 16- or 32-bit indices, kept as given (a uint16 mesh
// takes half the memory of 32-bit indices). Draw() takes the index type from
// the buffer; the largest index is recorded for its bounds check. Requires a
// current context.
class KORVANE_API TypedIndexBuffer final : public IndexBuffer {
public:
    // `count` indices of `index_size` bytes (1, 2 or 4; std::invalid_argument
    // otherwise) from `indices`.
    TypedIndexBuffer(eBufferUsage usage, unsigned int count, void const* indices, unsigned int index_size);
};

}  // namespace renderer

#pragma once

#include <optional>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/vertex_array.hpp"

namespace renderer {

// What to draw from a vertex array. Without a count, all of it from `first`:
// the index buffer's indices, or else the vertices of its per-vertex buffers.
struct KORVANE_API DrawCall {
    ePrimitive primitive = ePrimitive::TRIANGLES;
    std::optional<long long> count;
    long long first = 0;
    long long instances = 1;
};

// Draws from `array` (bound for the call, the caller's binding put back):
// indexed (the index buffer's own index type) when it has an index buffer,
// else in vertex order; instanced when `instances` is not 1. Inputs linked by
// name follow the bound program first (VertexArray::FollowProgram).
// Throws std::invalid_argument before any GL call for a draw that would read
// outside a buffer: a range past the index buffer or the vertices, an index
// buffer whose largest index is not below the vertex count, more instances
// than a per-instance buffer holds, negative or unknown values, an element
// buffer in GL other than the array's index buffer. Throws std::runtime_error
// when no program is bound.
KORVANE_API void Draw(VertexArray const& array, DrawCall const& call);

}  // namespace renderer

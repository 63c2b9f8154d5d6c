#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/vertex_array.hpp"

namespace renderer {

// GL's draw commands, byte for byte (glDrawElementsIndirect's and
// glDrawArraysIndirect's), so that an array of them is the buffer GL reads.
struct DrawElementsCommand {
    std::uint32_t count;
    std::uint32_t instance_count;
    std::uint32_t first_index;
    std::int32_t base_vertex;
    std::uint32_t base_instance;
};
struct DrawArraysCommand {
    std::uint32_t count;
    std::uint32_t instance_count;
    std::uint32_t first;
    std::uint32_t base_instance;
};
static_assert(sizeof(DrawElementsCommand) == 20 && sizeof(DrawArraysCommand) == 16);

// Where the commands are: in memory (uploaded for the call), or in a buffer
// at a byte offset (read back once to be checked: GL checks nothing).
// Elements commands when the vertex array has an index buffer, else arrays
// commands; `count` commands of that size, packed.
struct IndirectCommands {
    void const* data = nullptr;
    GpuBuffer const* buffer = nullptr;
    std::size_t offset = 0;
    std::size_t count = 0;
};

// Size in bytes of one command for `array`: 20 with an index buffer, else 16.
KORVANE_API std::size_t CommandSize(VertexArray const& array);

// Draws every command from `array` in one call (glMultiDraw*Indirect,
// OpenGL 4.3; `multi` false draws exactly one command with glDraw*Indirect,
// OpenGL 4.0). Before any GL call each command is checked as Draw checks its
// range, throwing std::invalid_argument naming the command: indices (or
// vertices) within the buffers, the largest index plus a base vertex (which
// must not be negative) below the vertex count, base instance plus instances
// within the per-instance buffers; and the current program's blocks
// (CheckBoundBlocks); as Draw does, inputs linked by name follow the bound
// program, the index type is the index buffer's own, and an element buffer in
// GL other than the array's index buffer is refused. The vertex array binding
// is left as Draw leaves it, the indirect buffer binding is put back.
KORVANE_API void DrawIndirect(VertexArray const& array, ePrimitive primitive, IndirectCommands const& commands,
                              bool multi);

}  // namespace renderer

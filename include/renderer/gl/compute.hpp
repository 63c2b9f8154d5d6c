#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/program.hpp"

namespace renderer {

// Runs the compute program on x * y * z work groups (OpenGL 4.3). Before any
// GL call: the program must have linked from a compute shader, each count
// must be within the context's GL_MAX_COMPUTE_WORK_GROUP_COUNT (1 and up; 0
// dispatches nothing), and its blocks' buffers must hold them
// (CheckBoundBlocks). The program binding is put back afterwards.
KORVANE_API void Dispatch(Program const& program, long long x, long long y, long long z);

// The same with the three counts read from `buffer` at `offset` (a multiple of
// 4, with 12 bytes there). The counts are read back and checked like
// Dispatch's first, since GL does not check them.
KORVANE_API void DispatchIndirect(Program const& program, GpuBuffer const& buffer, std::size_t offset);

// The names MemoryBarrier takes ("all", "shader_storage", "uniform",
// "vertex_attrib_array", "element_array", "command", "buffer_update",
// "texture_fetch", "shader_image_access", "texture_update", "framebuffer",
// "atomic_counter", "transform_feedback", "pixel_buffer",
// "client_mapped_buffer", "query_buffer").
KORVANE_LOCAL std::vector<std::string> MemoryBarrierNames();

// glMemoryBarrier with the named bits (OpenGL 4.2; at least one name). An
// unknown name throws std::invalid_argument listing the known ones.
KORVANE_API void MemoryBarrier(std::vector<std::string> const& kinds);

}  // namespace renderer

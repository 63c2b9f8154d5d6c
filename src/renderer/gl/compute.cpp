/*
 * Runs compute programs and memory barriers. Both dispatch forms check the version and that the
 * program is a linked compute program, check the three work-group counts against this context's
 * limits, bind the program, check its bound blocks, then dispatch. The indirect form first reads
 * its counts out of the buffer so they get the same check. MemoryBarrier turns kind names into GL
 * bits through one table.
 */
#include "renderer/gl/compute.hpp"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "gl/detail/gl_feature.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "renderer/gl/program_blocks.hpp"

namespace renderer {

namespace {

struct DispatchIndirectTarget {
    GLenum query = GL_DISPATCH_INDIRECT_BUFFER_BINDING;
    static void Bind(GLuint name) { glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, name); }
};

void RequireCompute(Program const& program, char const* what) {
    // Compute shaders need OpenGL 4.3.
    RequireGLVersion(4, 3, what);
    program.RequireUsable();
    if (!program.IsLinked() || !program.HasStage(eShaderType::COMPUTE)) {
        throw std::invalid_argument(std::string(what) + ": " + program.GetLabel() +
                                    " is not a linked compute program: link a COMPUTE shader with link_program");
    }
}

// Taken as long long so a negative or too-large value is reported as given rather than wrapped;
// each axis has its own limit, queried on every call.
void CheckCounts(char const* what, long long const (&counts)[3]) {
    static constexpr char kAxes[] = "xyz";
    for (GLuint axis = 0; axis < 3; ++axis) {
        GLint limit = 0;
        glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, axis, &limit);
        if (counts[axis] < 0 || counts[axis] > limit) {
            throw std::invalid_argument(std::string(what) + ": " + kAxes[axis] + " work groups must be 0 .. " +
                                        std::to_string(limit) + " (this context's limit), got " +
                                        std::to_string(counts[axis]));
        }
    }
}

// Accepted kind names, each mapped to one barrier bit; storage and shader_storage share a bit.
std::pair<char const*, GLbitfield> const kBarriers[] = {
    {"all", GL_ALL_BARRIER_BITS},
    {"shader_storage", GL_SHADER_STORAGE_BARRIER_BIT},
    {"storage", GL_SHADER_STORAGE_BARRIER_BIT},  // the name bind_base uses
    {"uniform", GL_UNIFORM_BARRIER_BIT},
    {"vertex_attrib_array", GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT},
    {"element_array", GL_ELEMENT_ARRAY_BARRIER_BIT},
    {"command", GL_COMMAND_BARRIER_BIT},
    {"buffer_update", GL_BUFFER_UPDATE_BARRIER_BIT},
    {"texture_fetch", GL_TEXTURE_FETCH_BARRIER_BIT},
    {"shader_image_access", GL_SHADER_IMAGE_ACCESS_BARRIER_BIT},
    {"texture_update", GL_TEXTURE_UPDATE_BARRIER_BIT},
    {"framebuffer", GL_FRAMEBUFFER_BARRIER_BIT},
    {"atomic_counter", GL_ATOMIC_COUNTER_BARRIER_BIT},
    {"transform_feedback", GL_TRANSFORM_FEEDBACK_BARRIER_BIT},
    {"pixel_buffer", GL_PIXEL_BUFFER_BARRIER_BIT},
    {"client_mapped_buffer", GL_CLIENT_MAPPED_BUFFER_BARRIER_BIT},
    {"query_buffer", GL_QUERY_BUFFER_BARRIER_BIT},
};

}  // namespace

void Dispatch(Program const& program, long long x, long long y, long long z) {
    RequireCompute(program, "dispatch");
    const long long counts[3] = {x, y, z};
    CheckCounts("dispatch", counts);
    // Bound only after the counts pass, so a bad count throws before any binding is made.
    ScopedProgramBinding binding(program.GetOpenGLId());
    CheckBoundBlocks("dispatch");
    glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}

void DispatchIndirect(Program const& program, GpuBuffer const& buffer, std::size_t offset) {
    RequireCompute(program, "dispatch_indirect");
    // offset is compared with the size before the subtraction, so it can't wrap: with a 16-byte
    // buffer, offset 4 leaves 12 bytes and passes, while offset 8 leaves 8 and throws.
    if (offset % 4 != 0 || offset > buffer.GetSize() || buffer.GetSize() - offset < 12) {
        throw std::invalid_argument("dispatch_indirect: offset " + std::to_string(offset) +
                                    " must be a multiple of 4 with 12 bytes of counts from it in the buffer's " +
                                    std::to_string(buffer.GetSize()) + " bytes");
    }
    std::uint32_t stored[3] = {};
    buffer.Read(offset, sizeof stored, stored);
    // uint32 values fit unchanged, so a stored 4294967295 is reported as such, above any GLint
    // limit.
    const long long counts[3] = {stored[0], stored[1], stored[2]};
    CheckCounts("dispatch_indirect", counts);
    ScopedProgramBinding binding(program.GetOpenGLId());
    CheckBoundBlocks("dispatch_indirect");
    ScopedBinding<DispatchIndirectTarget> commands(buffer.GetOpenGLId());
    glDispatchComputeIndirect(static_cast<GLintptr>(offset));
}

std::vector<std::string> MemoryBarrierNames() {
    std::vector<std::string> names;
    for (auto const& [name, bit] : kBarriers) names.emplace_back(name);
    return names;
}

void MemoryBarrier(std::vector<std::string> const& kinds) {
    RequireGLVersion(4, 2, "memory_barrier");
    if (kinds.empty()) throw std::invalid_argument("memory_barrier: name at least one kind, such as 'all'");
    // Bits of all kinds are ORed: ['storage', 'uniform'] gives both bits, and a kind named twice
    // changes nothing.
    GLbitfield bits = 0;
    for (auto const& kind : kinds) {
        bool known = false;
        for (auto const& [name, bit] : kBarriers) {
            if (kind == name) {
                bits |= bit;
                known = true;
            }
        }
        // An unknown kind throws before glMemoryBarrier, so no barrier is issued; the message
        // lists every accepted name in table order.
        if (!known) {
            std::string list;
            for (auto const& name : MemoryBarrierNames()) list += (list.empty() ? "'" : ", '") + name + "'";
            throw std::invalid_argument("memory_barrier: unknown kind '" + kind + "' (one of " + list + ")");
        }
    }
    glMemoryBarrier(bits);
}

}  // namespace renderer

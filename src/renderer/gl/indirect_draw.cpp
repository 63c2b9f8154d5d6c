/*
 * Validates indirect draw commands and then issues glDraw*Indirect or glMultiDraw*Indirect for a
 * vertex array. DrawIndirect first checks the GL version, primitive, current program and command
 * count. It takes the commands from memory, or reads them back from a GpuBuffer. CheckCommands
 * checks each command against a Limits built from the vertex array: index count, largest index,
 * vertex count and per-instance buffer sizes. Only after every check do the commands get a GL
 * source: the caller's buffer, or the context's upload buffer for commands in memory. The vertex
 * array and the indirect buffer are then bound and the draw runs inside
 * running_capture::CheckedDraw.
 */
#include "renderer/gl/indirect_draw.hpp"

#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/element_buffer.hpp"
#include "gl/detail/gl_buffer_storage.hpp"
#include "gl/detail/gl_feature.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_primitive.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/running_capture.hpp"
#include "gl/detail/sampler_use.hpp"
#include "renderer/gl/program_blocks.hpp"

namespace renderer {

namespace {

// Binding trait for ScopedBinding: query names the binding to read back, and Bind sets the
// draw-indirect target.
struct DrawIndirectTarget {
    GLenum query = GL_DRAW_INDIRECT_BUFFER_BINDING;
    static void Bind(GLuint name) { glBindBuffer(GL_DRAW_INDIRECT_BUFFER, name); }
};

// Every refusal names the command's index, for example "draw_indirect: command 0 has a negative
// base_vertex -3".
[[noreturn]] void Refuse(char const* what, std::size_t command, std::string const& why) {
    throw std::invalid_argument(std::string(what) + ": command " + std::to_string(command) + " " + why);
}

// What every command may read: the index buffer's indices and largest index,
// the fewest vertices and instances the vertex array's buffers hold.
struct Limits {
    long long indices = 0;
    long long max_index = 0;
    IndexBuffer const* indices_buffer = nullptr;
    // Empty when the vertex array gives no vertex bound; the checks then skip the vertex-count
    // tests.
    std::optional<unsigned int> vertices;
    VertexArray const* array = nullptr;  // its per-instance buffers, read from a base instance
    bool base_instance = true;           // OpenGL 4.2: base instances other than 0
};

// Each command's base instance is checked against the 4.2 requirement before its per-instance data
// is checked.
void CheckInstances(char const* what, std::size_t i, Limits const& limits, long long base, long long instances) {
    if (base != 0 && !limits.base_instance) {
        Refuse(what, i, "has base_instance " + std::to_string(base) + ", which needs OpenGL 4.2");
    }
    // A divisor d reads record base + i / d for instance i, so the limit depends on the base.
    const auto available = limits.array->GetInstanceLimit(static_cast<std::uint64_t>(base));
    // No per-instance limit, or zero instances, passes. For example, base 2 with 5 instances
    // against 4 available is refused as "draws instances 2 .. 6".
    if (instances > 0 && available && instances > *available) {
        Refuse(what, i,
               "draws instances " + std::to_string(base) + " .. " + std::to_string(base + instances - 1) +
                   ", but a per-instance vertex buffer holds data for " + std::to_string(*available) +
                   " instances from base_instance " + std::to_string(base));
    }
}

void CheckElements(char const* what, std::size_t i, DrawElementsCommand const& c, Limits const& limits) {
    // Widened to long long so that sums of two 32-bit fields cannot overflow. For example, first
    // 10 with count 5 on a 12-index buffer gives 15 > 12, which is refused as "reads indices 10 ..
    // 14".
    const long long first = c.first_index, count = c.count;
    if (first + count > limits.indices) {
        Refuse(what, i,
               "reads indices " + std::to_string(first) + " .. " + std::to_string(first + count - 1) +
                   " of an index buffer of " + std::to_string(limits.indices));
    }
    // A command that draws nothing skips the vertex and instance checks, but its index range has
    // already been checked above.
    if (count == 0 || c.instance_count == 0) return;
    if (c.base_vertex < 0) Refuse(what, i, "has a negative base_vertex " + std::to_string(c.base_vertex));
    // The cheap test with the whole buffer's largest index runs first; only when it could exceed
    // the vertex count is the range's own maximum computed. For example, with 100 vertices and a
    // largest index of 120, a range whose maximum is 50 with base_vertex 0 still passes.
    if (limits.vertices && limits.max_index + c.base_vertex >= *limits.vertices) {
        // The buffer's largest index may lie in another command's range.
        const long long largest =
            limits.indices_buffer->GetMaxIndexIn(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
        if (largest + c.base_vertex >= *limits.vertices) {
            Refuse(what, i,
                   "reads vertex " + std::to_string(largest + c.base_vertex) + " (largest index " +
                       std::to_string(largest) + " + base_vertex " + std::to_string(c.base_vertex) +
                       "), but the vertex buffers hold " + std::to_string(*limits.vertices));
        }
    }
    CheckInstances(what, i, limits, c.base_instance, c.instance_count);
}

void CheckArrays(char const* what, std::size_t i, DrawArraysCommand const& c, Limits const& limits) {
    const long long first = c.first, count = c.count;
    // For example, first 90 and count 20 against 100 vertices is refused as "reads vertices 90 ..
    // 109".
    if (limits.vertices && first + count > *limits.vertices) {
        Refuse(what, i,
               "reads vertices " + std::to_string(first) + " .. " + std::to_string(first + count - 1) +
                   ", but the vertex buffers hold " + std::to_string(*limits.vertices));
    }
    // Without a vertex bound, first + count is still held to INT_MAX.
    if (!limits.vertices && first + count > INT_MAX) Refuse(what, i, "runs past " + std::to_string(INT_MAX));
    if (count == 0 || c.instance_count == 0) return;
    CheckInstances(what, i, limits, c.base_instance, c.instance_count);
}

void CheckCommands(char const* what, VertexArray const& array, unsigned char const* bytes, std::size_t count,
                   bool base_instance) {
    Limits limits;
    // Both the command layout and the limits come from the vertex array, matching the layout
    // CommandSize reports for the same array.
    limits.vertices = array.GetVertexLimit();
    limits.array = &array;
    limits.base_instance = base_instance;
    if (auto const& indices = array.GetIndexBuffer()) {
        limits.indices = indices->GetCount();
        limits.max_index = indices->GetMaxIndex();
        limits.indices_buffer = indices.get();
        for (std::size_t i = 0; i < count; ++i) {
            DrawElementsCommand command;
            // memcpy reads each command from a byte pointer with no alignment promise, which a
            // direct cast could not do safely.
            std::memcpy(&command, bytes + i * sizeof command, sizeof command);
            CheckElements(what, i, command, limits);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        DrawArraysCommand command;
        std::memcpy(&command, bytes + i * sizeof command, sizeof command);
        CheckArrays(what, i, command, limits);
    }
}

// Commands from memory go up in the context's one upload buffer, given new
// contents by glBufferData on every call, as a C program streaming its
// commands would: a driver that still reads the old contents gives the
// buffer new storage (nothing waits), llvmpipe reads the commands on the CPU
// at the draw and writes in place. A buffer made and deleted per call
// instead added a driver buffer object and its storage to the heap's churn
// around every frame, which the C call does not have (see
// docs/architecture.md, indirect draws, for what was measured).
GLuint UploadCommands(GLContext& context, void const* data, std::size_t bytes) {
    // The name is kept by reference in the context and generated on first use, so later calls
    // reuse the same buffer.
    GLuint& buffer = context.CommandUploadBuffer();
    if (buffer == 0) glGenBuffers(1, &buffer);
    AllocateBufferData(buffer, bytes, data, eBufferUsage::DYNAMIC, "the draw commands' upload buffer");
    return buffer;
}

}  // namespace

std::size_t CommandSize(VertexArray const& array) {
    // Element commands when the array has an index buffer, array commands otherwise; DrawIndirect
    // uses this size both to check the commands and to compute their byte count.
    return array.GetIndexBuffer() ? sizeof(DrawElementsCommand) : sizeof(DrawArraysCommand);
}

void DrawIndirect(VertexArray const& array, ePrimitive primitive, IndirectCommands const& commands, bool multi) {
    char const* what = multi ? "multi_draw_indirect" : "draw_indirect";
    // The multi form needs 4.3 and the single form 4.0. The returned context is used later for
    // capabilities, sampler checks and the capture.
    auto context = multi ? RequireGLVersion(4, 3, what) : RequireGLVersion(4, 0, what);
    GLContext& array_context = array.RequireUsable();
    const GLenum mode = ToGLPrimitive(primitive, what);
    CheckPatchDraw(mode, what);
    GLint program = 0;
    // The current program is read so the vertex array can follow it and its samplers can be
    // checked.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    array.FollowProgram(what, static_cast<GLuint>(program));
    const std::size_t size = CommandSize(array);
    // The single form takes exactly one command, so a count of 0 is refused as well.
    if (!multi && commands.count != 1) {
        throw std::invalid_argument(std::string(what) + " draws one command, got " + std::to_string(commands.count) +
                                    ": use multi_draw_indirect for several");
    }
    // drawcount is a GLsizei, so larger counts could not be passed.
    if (commands.count > static_cast<std::size_t>(INT_MAX)) {
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(commands.count) + " commands, at most " +
                                    std::to_string(INT_MAX));
    }
    const std::size_t bytes = commands.count * size;
    std::vector<unsigned char> read_back;
    unsigned char const* checked = static_cast<unsigned char const*>(commands.data);
    // Commands already in a GpuBuffer are read back and checked on the CPU. The offset must be a
    // multiple of 4, and Read checks the byte range against the buffer's size.
    if (commands.buffer != nullptr) {
        if (commands.offset % 4 != 0) {
            throw std::invalid_argument(std::string(what) + ": the offset must be a multiple of 4, got " +
                                        std::to_string(commands.offset));
        }
        read_back.resize(bytes);
        commands.buffer->Read(commands.offset, bytes, read_back.data());
        checked = read_back.data();
    }
    // Base instances other than 0 are allowed only when the context offers 4.2.
    CheckCommands(what, array, checked, commands.count, context->Capabilities().Offers(4, 2));
    CheckBoundBlocks(what);
    if (program != 0) sampler_use::Check(what, *context, static_cast<GLuint>(program));
    // Zero commands, reachable only through the multi form, return after every check and without a
    // draw.
    if (commands.count == 0) return;
    const GLuint source =
        commands.buffer != nullptr ? commands.buffer->GetOpenGLId() : UploadCommands(array_context, checked, bytes);
    // Indirect calls take the byte offset into the bound indirect buffer as a pointer. Uploaded
    // commands start at offset 0.
    const auto* offset =
        reinterpret_cast<void const*>(static_cast<std::uintptr_t>(commands.buffer != nullptr ? commands.offset : 0));
    DrawVertexArrayBinding vertex_array(array_context, array.GetOpenGLId());
    IndexBuffer const* indices = array.GetIndexBuffer().get();
    if (indices != nullptr) RequireBoundIndexBuffer(what, *indices, vertex_array.WasParked());
    // The indirect binding is scoped to the draw, so it is set only for the calls below.
    ScopedBinding<DrawIndirectTarget> indirect(source);
    const auto drawcount = static_cast<GLsizei>(commands.count);
    running_capture::CheckedDraw(*context, what, primitive, [&] {
        if (indices != nullptr && multi) {
            // A stride of 0 means tightly packed commands, the same layout CommandSize gave for
            // the checks.
            glMultiDrawElementsIndirect(mode, IndexType(*indices), offset, drawcount, 0);
        } else if (indices != nullptr) {
            glDrawElementsIndirect(mode, IndexType(*indices), offset);
        } else if (multi) {
            glMultiDrawArraysIndirect(mode, offset, drawcount, 0);
        } else {
            glDrawArraysIndirect(mode, offset);
        }
    });
}

}  // namespace renderer

/*
 * Validates a draw call against the bound program, the vertex array's buffers and its index
 * buffer, then issues the GL draw. Draw runs the checks in a fixed order: usable context, bound
 * program, the array's program following, sampler comparison modes, primitive and patch rules,
 * counts, and then the instance limit. The presence of an index buffer picks the indexed or the
 * array path. Each path works out the count from first and count, binds the vertex array for the
 * call's scope, and runs glDraw* inside running_capture::CheckedDraw. Bad arguments throw
 * std::invalid_argument prefixed "draw: "; a missing program throws std::runtime_error.
 */
#include "renderer/gl/draw.hpp"

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/element_buffer.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_primitive.hpp"
#include "gl/detail/running_capture.hpp"
#include "gl/detail/sampler_use.hpp"

namespace renderer {

namespace {

[[noreturn]] void Refuse(std::string const& why) { throw std::invalid_argument("draw: " + why); }

// instances may be 0; it is capped at INT_MAX because it is later cast to GLsizei.
void CheckCounts(DrawCall const& call) {
    if (call.first < 0) Refuse("first must not be negative, got " + std::to_string(call.first));
    if (call.count && *call.count < 0) Refuse("count must not be negative, got " + std::to_string(*call.count));
    if (call.instances < 0 || call.instances > INT_MAX) {
        Refuse("instances must be 0 .. " + std::to_string(INT_MAX) + ", got " + std::to_string(call.instances));
    }
}

// `first` .. `first + count` within `available` items; the count that is drawn.
GLsizei CheckedRange(DrawCall const& call, long long available, char const* items) {
    // first == available is allowed and draws nothing.
    if (call.first > available) {
        Refuse("first " + std::to_string(call.first) + " is past the " + std::to_string(available) + " " + items);
    }
    // Comparing against available - first avoids computing first + count. With 100 items and first
    // 40, a missing count gives 60, and a count of 70 is refused.
    const long long count = call.count.value_or(available - call.first);
    if (count > available - call.first) {
        Refuse(std::to_string(count) + " " + items + " from " + std::to_string(call.first) + " run past the " +
               std::to_string(available) + " there are");
    }
    return static_cast<GLsizei>(count);
}

// A missing limit means no per-instance buffer, so any instance count passes.
void CheckInstances(VertexArray const& array, DrawCall const& call) {
    const auto limit = array.GetInstanceLimit();
    if (limit && call.instances > *limit) {
        Refuse(std::to_string(call.instances) + " instances, but a per-instance vertex buffer holds data for " +
               std::to_string(*limit));
    }
}

void DrawIndexed(GLContext& context, VertexArray const& array, IndexBuffer const& indices, DrawCall const& call,
                 GLenum mode) {
    const GLsizei count = CheckedRange(call, indices.GetCount(), "indices");
    const auto vertices = array.GetVertexLimit();
    // The whole buffer's largest index is checked first. Only when it is out of range is the drawn
    // slice scanned, so an out-of-range index outside [first, first + count) does not block the
    // draw.
    if (count > 0 && vertices && indices.GetMaxIndex() >= *vertices) {
        const unsigned int largest =
            indices.GetMaxIndexIn(static_cast<std::size_t>(call.first), static_cast<std::size_t>(count));
        if (largest >= *vertices) {
            Refuse("the index buffer holds index " + std::to_string(largest) + ", but the vertex buffers hold " +
                   std::to_string(*vertices) + " vertices (indices 0 .. " +
                   std::to_string(static_cast<long long>(*vertices) - 1) + ")");
        }
    }
    const GLenum type = IndexType(indices);
    // This is the byte offset into the bound element buffer, passed as a pointer: first 10 with
    // 2-byte indices gives 20.
    const auto* offset =
        reinterpret_cast<void const*>(static_cast<std::uintptr_t>(call.first) * indices.GetIndexSize());
    DrawVertexArrayBinding binding(context, array.GetOpenGLId());
    // Runs after the binding is made, because it needs the binding's WasParked() state.
    RequireBoundIndexBuffer("draw", indices, binding.WasParked());
    running_capture::CheckedDraw(context, "draw", call.primitive, [&] {
        // Exactly 1 uses the non-instanced call; 0 and every other count go through the instanced
        // call.
        if (call.instances == 1) {
            glDrawElements(mode, count, type, offset);
        } else {
            glDrawElementsInstanced(mode, count, type, offset, static_cast<GLsizei>(call.instances));
        }
    });
}

void DrawArrays(GLContext& context, VertexArray const& array, DrawCall const& call, GLenum mode) {
    const auto vertices = array.GetVertexLimit();
    // Without per-vertex buffers there is nothing to derive a count from, so it must be given.
    if (!vertices && !call.count) {
        Refuse("the vertex array has no per-vertex buffer to count vertices from: give count");
    }
    // Without per-vertex buffers nothing is read per vertex (shaders use gl_VertexID).
    const long long available = vertices ? static_cast<long long>(*vertices) : INT_MAX;
    // INT_MAX keeps the derived count within GLsizei when no vertex buffer bounds it.
    const GLsizei count = CheckedRange(call, available, "vertices");
    DrawVertexArrayBinding binding(context, array.GetOpenGLId());
    running_capture::CheckedDraw(context, "draw", call.primitive, [&] {
        if (call.instances == 1) {
            glDrawArrays(mode, static_cast<GLint>(call.first), count);
        } else {
            glDrawArraysInstanced(mode, static_cast<GLint>(call.first), count, static_cast<GLsizei>(call.instances));
        }
    });
}

// Without a program GL draws nothing and says nothing (core profile).
GLuint RequireProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Zero means no program is bound; it is reported as a state error rather than an argument
    // error.
    if (program == 0) {
        throw std::runtime_error(
            "draw: no program is bound, so nothing would be drawn: call Bind() on a linked "
            "Program first");
    }
    return static_cast<GLuint>(program);
}

}  // namespace

void Draw(VertexArray const& array, DrawCall const& call) {
    auto& context = array.RequireUsable();
    const GLuint program = RequireProgram();
    array.FollowProgram("draw", program);
    // Needs the program id read above, so it must follow RequireProgram.
    sampler_use::Check("draw", context, program);
    const GLenum mode = ToGLPrimitive(call.primitive, "draw");
    CheckPatchDraw(mode, "draw");
    CheckCounts(call);
    CheckInstances(array, call);
    // The index buffer's presence alone picks the indexed path.
    if (auto const& indices = array.GetIndexBuffer()) {
        DrawIndexed(context, array, *indices, call, mode);
    } else {
        DrawArrays(context, array, call, mode);
    }
}

}  // namespace renderer

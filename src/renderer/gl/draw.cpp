#include "renderer/gl/draw.hpp"

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_primitive.hpp"
#include "gl/detail/running_capture.hpp"

namespace renderer {

namespace {

[[noreturn]] void Refuse(std::string const& why) { throw std::invalid_argument("draw: " + why); }

void CheckCounts(DrawCall const& call) {
    if (call.first < 0) Refuse("first must not be negative, got " + std::to_string(call.first));
    if (call.count && *call.count < 0) Refuse("count must not be negative, got " + std::to_string(*call.count));
    if (call.instances < 0 || call.instances > INT_MAX) {
        Refuse("instances must be 0 .. " + std::to_string(INT_MAX) + ", got " + std::to_string(call.instances));
    }
}

// `first` .. `first + count` within `available` items; the count that is drawn.
GLsizei CheckedRange(DrawCall const& call, long long available, char const* items) {
    if (call.first > available) {
        Refuse("first " + std::to_string(call.first) + " is past the " + std::to_string(available) + " " + items);
    }
    const long long count = call.count.value_or(available - call.first);
    if (count > available - call.first) {
        Refuse(std::to_string(count) + " " + items + " from " + std::to_string(call.first) + " run past the " +
               std::to_string(available) + " there are");
    }
    return static_cast<GLsizei>(count);
}

void CheckInstances(VertexArray const& array, DrawCall const& call) {
    const auto limit = array.GetInstanceLimit();
    if (limit && call.instances > *limit) {
        Refuse(std::to_string(call.instances) + " instances, but a per-instance vertex buffer holds data for " +
               std::to_string(*limit));
    }
}

// The index type is the buffer's own: 8-, 16- or 32-bit.
GLenum IndexType(IndexBuffer const& indices) {
    switch (indices.GetIndexSize()) {
        case 1:
            return GL_UNSIGNED_BYTE;
        case 2:
            return GL_UNSIGNED_SHORT;
        default:
            return GL_UNSIGNED_INT;
    }
}

// GL draws from the element buffer bound in the vertex array, which a
// Bind() or Unbind() of any index buffer while the array was bound replaces;
// a draw from a buffer other than the one checked is refused. A parked array
// (draw_vertex_array_binding.hpp) gets its own back instead: what replaced it
// was meant for binding 0. Expects the array bound.
void RequireBoundIndexBuffer(IndexBuffer const& indices, bool parked) {
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    if (static_cast<GLuint>(bound) == indices.GetOpenGLId()) return;
    if (parked) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.GetOpenGLId());
        return;
    }
    Refuse("the vertex array's element buffer in OpenGL is " +
           (bound == 0 ? std::string("none") : "buffer " + std::to_string(bound)) +
           ", not its index buffer (opengl_id " + std::to_string(indices.GetOpenGLId()) +
           "): an index buffer was bound or unbound while the vertex array was bound; call SetIndexBuffer again");
}

void DrawIndexed(GLContext& context, VertexArray const& array, IndexBuffer const& indices, DrawCall const& call,
                 GLenum mode) {
    const GLsizei count = CheckedRange(call, indices.GetCount(), "indices");
    const auto vertices = array.GetVertexLimit();
    if (count > 0 && vertices && indices.GetMaxIndex() >= *vertices) {
        Refuse("the index buffer holds index " + std::to_string(indices.GetMaxIndex()) +
               ", but the vertex buffers hold " + std::to_string(*vertices) + " vertices (indices 0 .. " +
               std::to_string(static_cast<long long>(*vertices) - 1) + ")");
    }
    const GLenum type = IndexType(indices);
    const auto* offset =
        reinterpret_cast<void const*>(static_cast<std::uintptr_t>(call.first) * indices.GetIndexSize());
    DrawVertexArrayBinding binding(context, array.GetOpenGLId());
    RequireBoundIndexBuffer(indices, binding.WasParked());
    running_capture::CheckedDraw(context, "draw", call.primitive, [&] {
        if (call.instances == 1) {
            glDrawElements(mode, count, type, offset);
        } else {
            glDrawElementsInstanced(mode, count, type, offset, static_cast<GLsizei>(call.instances));
        }
    });
}

void DrawArrays(GLContext& context, VertexArray const& array, DrawCall const& call, GLenum mode) {
    const auto vertices = array.GetVertexLimit();
    if (!vertices && !call.count) {
        Refuse("the vertex array has no per-vertex buffer to count vertices from: give count");
    }
    // Without per-vertex buffers nothing is read per vertex (shaders use gl_VertexID).
    const long long available = vertices ? static_cast<long long>(*vertices) : INT_MAX;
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
void RequireProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) {
        throw std::runtime_error(
            "draw: no program is bound, so nothing would be drawn: call Bind() on a linked "
            "Program first");
    }
}

}  // namespace

void Draw(VertexArray const& array, DrawCall const& call) {
    auto& context = array.RequireUsable();
    RequireProgram();
    const GLenum mode = ToGLPrimitive(call.primitive, "draw");
    CheckPatchDraw(mode, "draw");
    CheckCounts(call);
    CheckInstances(array, call);
    if (auto const& indices = array.GetIndexBuffer()) {
        DrawIndexed(context, array, *indices, call, mode);
    } else {
        DrawArrays(context, array, call, mode);
    }
}

}  // namespace renderer

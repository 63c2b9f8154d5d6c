/*
 * Manages a fixed-size OpenGL buffer with byte-range writes, reads, orphaning and binding to an
 * indexed binding point. The constructor checks the size, creates the name and allocates through
 * Allocate, which zero-fills whenever no data is given; fresh and orphaned contents therefore
 * start as zeros. Each public operation first calls RequireUsable, and the range operations then
 * call CheckRange. The GL work runs under a ScopedBufferBinding on the copy-read or copy-write
 * target. BindBase looks up the kind's target, queries and required version through PointOf, and
 * puts back the generic binding that glBindBufferBase overwrites.
 */
#include "renderer/gl/gpu_buffer.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "gl/detail/block_use.hpp"
#include "gl/detail/gl_allocation.hpp"
#include "gl/detail/gl_buffer_storage.hpp"
#include "gl/detail/gl_feature.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "renderer/gl/out_of_memory_error.hpp"

namespace renderer {

namespace {

// Per binding kind: the indexed target, the query for its generic binding, the query for how many
// indexed slots the context has, and the minimum OpenGL version major.minor that offers it.
struct BindingPoint {
    GLenum target;
    GLenum generic_query;
    GLenum limit_query;
    int major;
    int minor;
};

// For example, STORAGE maps to the shader storage target and asks RequireGLVersion for 4.3, so on
// a 4.1 context BindBase stops there before any GL query.
BindingPoint PointOf(eBufferBinding kind) {
    switch (kind) {
        case eBufferBinding::UNIFORM:
            return {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, GL_MAX_UNIFORM_BUFFER_BINDINGS, 3, 1};
        case eBufferBinding::STORAGE:
            return {GL_SHADER_STORAGE_BUFFER, GL_SHADER_STORAGE_BUFFER_BINDING, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS,
                    4, 3};
        case eBufferBinding::TRANSFORM_FEEDBACK:
            return {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING,
                    GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS, 3, 0};
        case eBufferBinding::ATOMIC_COUNTER:
            return {GL_ATOMIC_COUNTER_BUFFER, GL_ATOMIC_COUNTER_BUFFER_BINDING, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS,
                    4, 2};
    }
    // Reached only with a value outside the four enumerators, such as an integer cast to the enum.
    throw std::invalid_argument("unknown buffer binding " + std::to_string(static_cast<int>(kind)));
}

// Zero-filled chunks where glClearBufferSubData (4.3) is missing.
void ZeroFill(GLuint buffer, std::size_t bytes) {
    ScopedBufferBinding binding(buffer, {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    // When glClearBufferSubData is loaded, a single call clears every byte as R8UI; with a null
    // data pointer, GL fills the range with zeros.
    if (glad_glClearBufferSubData != nullptr) {
        glClearBufferSubData(GL_COPY_WRITE_BUFFER, GL_R8UI, 0, static_cast<GLsizeiptr>(bytes), GL_RED_INTEGER,
                             GL_UNSIGNED_BYTE, nullptr);
        return;
    }
    // The fallback uploads from one zero vector capped at 1 MiB. For example, 2.5 MiB goes up as
    // chunks of 1 MiB, 1 MiB and 0.5 MiB, while a 100-byte buffer uses a 100-byte vector and one
    // call.
    const std::vector<unsigned char> zeros(std::min<std::size_t>(bytes, std::size_t{1} << 20), 0);
    for (std::size_t offset = 0; offset < bytes; offset += zeros.size()) {
        const std::size_t chunk = std::min(zeros.size(), bytes - offset);
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(chunk),
                        zeros.data());
    }
}

}  // namespace

std::string ToString(eBufferBinding const& value) {
    switch (value) {
        case eBufferBinding::UNIFORM:
            return "uniform";
        case eBufferBinding::STORAGE:
            return "storage";
        case eBufferBinding::TRANSFORM_FEEDBACK:
            return "transform_feedback";
        case eBufferBinding::ATOMIC_COUNTER:
            return "atomic_counter";
    }
    // Unknown values print their integer, so a bad enum still gives a readable message.
    return "UNKNOWN(" + std::to_string(static_cast<int>(value)) + ")";
}

GpuBuffer::GpuBuffer(std::size_t bytes, void const* data) : m_size(bytes) {
    // A zero size is refused. Sizes above PTRDIFF_MAX are refused because glBufferData and the
    // range calls take a signed GLsizeiptr.
    if (bytes == 0) throw std::invalid_argument("Buffer: the size must be at least 1 byte, got 0");
    if (bytes > static_cast<std::size_t>(PTRDIFF_MAX)) {
        throw std::overflow_error("Buffer: " + ByteCountText(bytes) + " is more than OpenGL can address");
    }
    m_opengl_id = CreateGLBuffer();
    Allocate(data, "Buffer");
}

void GpuBuffer::Allocate(void const* data, char const* what) {
    // Usage is always DYNAMIC. Orphan passes null data, so an orphaned buffer keeps its size and
    // reads back as zeros.
    AllocateBufferData(m_opengl_id.get(), m_size, data, eBufferUsage::DYNAMIC, what);
    if (data == nullptr) ZeroFill(m_opengl_id.get(), m_size);
}

void GpuBuffer::CheckRange(char const* what, std::size_t offset, std::size_t bytes) const {
    // Comparing bytes against m_size - offset avoids the wrap that offset + bytes could hit, and
    // testing offset > m_size first keeps the subtraction from underflowing. For example, with
    // size 16, offset 12 and 8 bytes, 8 > 4 is refused, while offset 16 with 0 bytes passes.
    if (offset > m_size || bytes > m_size - offset) {
        throw std::invalid_argument(std::string("Buffer.") + what + ": " + ByteCountText(bytes) + " at offset " +
                                    std::to_string(offset) + " run past the buffer's " + ByteCountText(m_size));
    }
}

void GpuBuffer::Write(std::size_t offset, std::size_t bytes, void const* data) {
    RequireUsable();
    CheckRange("write", offset, bytes);
    // A zero-byte range at a valid offset, including an offset equal to the size, passes the check
    // and returns without GL work.
    if (bytes == 0) return;
    ScopedBufferBinding binding(m_opengl_id.get(), {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING});
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

void GpuBuffer::Read(std::size_t offset, std::size_t bytes, void* out) const {
    RequireUsable();
    CheckRange("read", offset, bytes);
    if (bytes == 0) return;
    ScopedBufferBinding binding(m_opengl_id.get(), {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING});
    glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), out);
}

void GpuBuffer::Orphan() {
    RequireUsable();
    Allocate(nullptr, "Buffer.orphan");
}

void GpuBuffer::BindBase(eBufferBinding kind, unsigned int index) const {
    RequireUsable();
    const BindingPoint point = PointOf(kind);
    // The version is checked before the limit query, because the limit's enum may not exist on
    // older contexts.
    RequireGLVersion(point.major, point.minor, "Buffer.bind_base('" + renderer::ToString(kind) + "')");
    GLint limit = 0;
    glGetIntegerv(point.limit_query, &limit);
    // A negative limit is treated as 0, which refuses every index. With a limit of 8, indices 0 ..
    // 7 pass and 8 throws.
    if (index >= static_cast<unsigned int>(std::max(limit, 0))) {
        throw std::invalid_argument("Buffer.bind_base: " + renderer::ToString(kind) + " binding " +
                                    std::to_string(index) + " is past this context's " + std::to_string(limit) +
                                    " (0 .. " + std::to_string(limit - 1) + ")");
    }
    // glBindBufferBase sets the generic binding too; the caller's is kept.
    GLint generic = 0;
    // The generic binding is read before glBindBufferBase changes it, so the next line can restore
    // it.
    glGetIntegerv(point.generic_query, &generic);
    glBindBufferBase(point.target, index, m_opengl_id.get());
    glBindBuffer(point.target, static_cast<GLuint>(generic));
    // Only uniform and storage bindings are noted as blocks in use; transform feedback and atomic
    // counter bindings are not.
    if (kind == eBufferBinding::UNIFORM || kind == eBufferBinding::STORAGE) NoteBlocksInUse();
}

std::string GpuBuffer::ToString() const { return "Buffer(size=" + std::to_string(m_size) + ")"; }

}  // namespace renderer

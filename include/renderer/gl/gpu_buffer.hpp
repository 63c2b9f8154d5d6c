#pragma once

#include <cstddef>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"

namespace renderer {

// The indexed binding points a buffer can be bound to with BindBase.
enum class eBufferBinding { UNIFORM = 0, STORAGE = 1, TRANSFORM_FEEDBACK = 2, ATOMIC_COUNTER = 3 };

KORVANE_API std::string ToString(eBufferBinding const& value);

// A GL buffer of raw bytes for any use: vertex data, uniform and storage
// blocks, transform feedback, atomic counters, draw and dispatch commands.
// Its size is fixed at construction (Orphan keeps it). Every access is
// checked against that size before any GL call (std::invalid_argument); uploads
// and reads go through the copy targets, so no binding of the caller changes.
// Requires a current context; allocations are checked for GL_OUT_OF_MEMORY.
class KORVANE_API GpuBuffer {
public:
    // `bytes` bytes (at least one), filled from `data`, or zero-filled when
    // `data` is null.
    GpuBuffer(std::size_t bytes, void const* data);

    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    // Writes `bytes` bytes from `data` at `offset`.
    void Write(std::size_t offset, std::size_t bytes, void const* data);
    // Reads `bytes` bytes at `offset` into `out`.
    void Read(std::size_t offset, std::size_t bytes, void* out) const;
    // New storage of the same size for the driver to hand out while draws
    // still read the old one; the contents are undefined afterwards (zeroed
    // here, so nothing stale is ever read back).
    void Orphan();

    // Binds the whole buffer to binding `index` of `kind` (glBindBufferBase),
    // after checking the index against the context's limit and the context's
    // version (storage: 4.3, atomic counters: 4.2). The generic binding of the
    // kind's target is put back.
    void BindBase(eBufferBinding kind, unsigned int index) const;

    std::size_t GetSize() const { return m_size; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    void RequireUsable() const { m_opengl_id.RequireUsable("Buffer"); }

    std::string ToString() const;

private:
    KORVANE_LOCAL void CheckRange(char const* what, std::size_t offset, std::size_t bytes) const;
    KORVANE_LOCAL void Allocate(void const* data, char const* what);

    GLName m_opengl_id;
    std::size_t m_size = 0;
};

}  // namespace renderer

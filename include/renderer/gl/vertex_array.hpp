#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/index_buffer.hpp"
#include "renderer/gl/vertex_buffer.hpp"
#include "renderer/gl/vertex_source.hpp"

namespace renderer {
class Program;
}

namespace renderer {

// A GL vertex array. It keeps the buffers it is given alive as long as it
// lives. Requires a current context.
class KORVANE_API VertexArray {
public:
    VertexArray();

    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // One attribute per layout element, numbered on from the attributes set
    // up so far; `is_instanced` advances them once per instance. A null
    // buffer throws std::invalid_argument.
    void AddVertexBuffer(std::shared_ptr<VertexBuffer> buffer, bool is_instanced = false);
    // Replaces the index buffer; a null buffer throws std::invalid_argument.
    void SetIndexBuffer(std::shared_ptr<IndexBuffer> buffer);

    void Bind() const;
    void Unbind() const;

    // Points each layout element at the attribute of `program` that has the
    // element's name, so shaders need no `layout(location = N)`. A name the
    // program has no active attribute for throws std::invalid_argument naming
    // it (with `allow_missing`, that element is left without an attribute
    // instead), as do two elements meeting at one location; both before any
    // GL state changes. A matrix input takes as many consecutive elements of
    // its name (one per column, in order) as it has columns. Buffers added
    // afterwards are numbered on as before. Attributes fed by LinkBuffer stay
    // unless an element takes their location.
    void LinkAttributes(Program const& program, bool allow_missing);

    // Feeds `program`'s inputs from `buffer` as `source` describes, without a
    // cast: each field must match its input's GLSL type (see
    // ResolveVertexSource), integer inputs read with glVertexAttribIPointer, a
    // matrix over its consecutive locations. The vertex array keeps `buffer`
    // alive. A location linked again (by either call) reads from the latest
    // link. Throws std::invalid_argument before any GL state changes.
    void LinkBuffer(std::shared_ptr<GpuBuffer> buffer, Program const& program, VertexSource const& source);

    // The fewest whole vertices any per-vertex attribute can read from its
    // buffer, and the fewest any per-instance attribute can: what a draw may
    // read. Worked out from what GL was given (each attribute's offset and
    // stride, the bytes it reads) and the buffers' sizes now, so a stride
    // smaller than what an attribute reads is counted as GL will read it.
    // Empty when no attribute of that kind is set up (nothing of it is read).
    // An attribute with divisor d serves d instances per record, and a draw
    // from `base_instance` starts reading at that record.
    std::optional<unsigned int> GetVertexLimit() const { return Limit(false, 0); }
    std::optional<unsigned int> GetInstanceLimit(std::uint64_t base_instance = 0) const {
        return Limit(true, base_instance);
    }

    GLContext& RequireUsable() const { return m_opengl_id.RequireUsable("VertexArray"); }

    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    unsigned int GetNumAttribs() const { return m_num_attribs; }
    std::size_t GetNumBuffers() const { return m_buffers.size(); }
    std::vector<std::shared_ptr<VertexBuffer>> const& GetBuffers() const { return m_buffers; }
    std::shared_ptr<IndexBuffer> const& GetIndexBuffer() const { return m_index_buffer; }
    std::vector<std::shared_ptr<GpuBuffer>> const& GetLinkedBuffers() const { return m_linked_buffers; }

    std::string ToString() const;

private:
    // Throws before any GL state changes when the layout cannot be set up.
    KORVANE_LOCAL void CheckAttributes(BufferLayout const& layout) const;
    KORVANE_LOCAL void SetUpAttributes(std::size_t buffer);

    // One layout element of one buffer, and the attribute location it goes to.
    struct AttributeLink {
        std::size_t buffer;
        BufferElement const* element;
        unsigned int location;
    };
    KORVANE_LOCAL std::vector<AttributeLink> PlanLinks(Program const& program, bool allow_missing) const;
    KORVANE_LOCAL std::optional<unsigned int> Limit(bool instanced, std::uint64_t base_instance) const;

    // One attribute location as GL was given it: which buffer it reads from
    // (of m_buffers, or of m_linked_buffers when `linked`), at which offset
    // and stride, how many bytes per record, and its divisor.
    struct AttributeSource {
        unsigned int location;
        std::size_t buffer;
        bool linked;
        std::uint64_t offset;
        std::uint64_t stride;
        std::uint64_t bytes;
        std::uint32_t divisor;
        // Whole records in the buffer when it last had `counted_size` bytes
        // (every draw asks; the buffer rarely changes size).
        mutable std::uint64_t counted_size = UINT64_MAX;
        mutable std::uint64_t counted_records = 0;
    };
    KORVANE_LOCAL void SetAttribute(unsigned int location, std::size_t buffer, BufferElement const& element);
    // Replaces what `source.location` read before.
    KORVANE_LOCAL void Record(AttributeSource const& source);
    KORVANE_LOCAL std::uint64_t SourceSize(AttributeSource const& source) const;
    KORVANE_LOCAL std::uint64_t WholeRecords(AttributeSource const& source) const;

    GLName m_opengl_id;
    unsigned int m_num_attribs = 0;
    std::vector<AttributeSource> m_sources;
    std::vector<std::shared_ptr<VertexBuffer>> m_buffers;
    std::vector<bool> m_instanced;  // per buffer
    std::vector<std::shared_ptr<GpuBuffer>> m_linked_buffers;
    std::shared_ptr<IndexBuffer> m_index_buffer;
};

}  // namespace renderer

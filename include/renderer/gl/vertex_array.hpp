#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    // alive while a location reads from it: a location linked again (by
    // either call) reads from the latest link, and a buffer no location reads
    // any more is let go. Throws std::invalid_argument before any GL state changes.
    // `what` names the call in messages.
    void LinkBuffer(std::shared_ptr<GpuBuffer> buffer, Program const& program, VertexSource const& source,
                    char const* what = "link_buffer");

    // Inputs linked by name (LinkAttributes, LinkBuffer) follow the program
    // bound at a draw: the first draw with another program resolves the
    // array's named inputs against that program's input locations, keeps the
    // result for that program, and points the attributes there; a draw with
    // the same program again costs one comparison. Every input the program
    // declares must be fed (by name, or by an AddVertexBuffer attribute at its
    // location), except for the programs the links were made with, which may
    // leave inputs unfed as before. Throws std::invalid_argument, `what`
    // first, naming the input, before any GL state changes. Arrays without
    // named inputs (AddVertexBuffer only) keep their fixed locations.
    // `program` is GL_CURRENT_PROGRAM; 0 does nothing.
    KORVANE_LOCAL void FollowProgram(char const* what, unsigned int program) const;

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
    // The buffers LinkBuffer gave, null in the slots of those let go.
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
    // and stride, how many bytes per record, and its divisor; for an input
    // linked by name (`named`), the glVertexAttrib*Pointer arguments too.
    struct AttributeSource {
        unsigned int location;
        std::size_t buffer;
        bool linked;
        std::uint64_t offset;
        std::uint64_t stride;
        std::uint64_t bytes;
        std::uint32_t divisor;
        bool named = false;
        int components = 0;
        unsigned int type = 0;
        bool integer = false;
        bool normalized = false;
        // Whole records in the buffer when it last had `counted_size` bytes
        // (every draw asks; the buffer rarely changes size).
        mutable std::uint64_t counted_size = UINT64_MAX;
        mutable std::uint64_t counted_records = 0;
    };
    // An input as the array holds it by name: a field of a linked buffer
    // (`source` holds that one field with the link's offset, stride and
    // divisor), or layout elements of m_buffers[buffer], one per column.
    struct NamedInput {
        std::string name;
        bool linked;
        std::size_t buffer;
        VertexSource source;
        std::vector<BufferElement const*> elements;
    };
    // The named attributes for one program, and its deletion count then.
    struct ProgramLayout {
        unsigned int program;
        std::uint64_t deletions;
        std::vector<AttributeSource> sources;
    };
    KORVANE_LOCAL bool HasNamedSources() const;
    KORVANE_LOCAL void RecordNamedInput(NamedInput input);
    KORVANE_LOCAL void LinkedWith(unsigned int program, bool fresh);
    KORVANE_LOCAL bool LinkedWithProgram(unsigned int program) const;
    KORVANE_LOCAL void Follow(char const* what, unsigned int program) const;
    KORVANE_LOCAL void ForgetDeletedPrograms() const;
    KORVANE_LOCAL std::vector<AttributeSource> ResolveNamedInputs(char const* what, unsigned int program) const;
    KORVANE_LOCAL void ApplyNamedSources(std::vector<AttributeSource> const& sources) const;
    KORVANE_LOCAL void SetAttribute(unsigned int location, std::size_t buffer, BufferElement const& element,
                                    bool named);
    KORVANE_LOCAL AttributeSource ElementSource(unsigned int location, std::size_t buffer, BufferElement const& element,
                                                bool named) const;
    // Replaces what `source.location` read before.
    KORVANE_LOCAL void Record(AttributeSource const& source) const;
    // The index of `buffer` in m_linked_buffers, added when it is not there yet.
    KORVANE_LOCAL std::size_t LinkedBufferIndex(std::shared_ptr<GpuBuffer> buffer);
    KORVANE_LOCAL void ReleaseUnreadBuffers() const;
    KORVANE_LOCAL std::uint64_t SourceSize(AttributeSource const& source) const;
    KORVANE_LOCAL std::uint64_t WholeRecords(AttributeSource const& source) const;

    GLName m_opengl_id;
    unsigned int m_num_attribs = 0;
    // GL state that follows the bound program (FollowProgram), hence mutable.
    mutable std::vector<AttributeSource> m_sources;
    std::vector<NamedInput> m_inputs;
    mutable unsigned int m_program = 0;  // the program the named attributes are set for, 0 when unknown
    mutable std::uint64_t m_program_deletions = 0;
    mutable std::uint64_t m_seen_deletions = 0;
    mutable std::vector<ProgramLayout> m_layouts;
    mutable std::vector<std::pair<unsigned int, std::uint64_t>> m_link_programs;  // with their deletion counts
    std::vector<std::shared_ptr<VertexBuffer>> m_buffers;
    std::vector<bool> m_instanced;                                     // per buffer
    mutable std::vector<std::shared_ptr<GpuBuffer>> m_linked_buffers;  // null where released
    std::shared_ptr<IndexBuffer> m_index_buffer;
};

}  // namespace renderer

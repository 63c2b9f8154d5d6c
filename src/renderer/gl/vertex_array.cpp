/*
 * Builds and maintains an OpenGL vertex array object whose attributes come from two paths. On the
 * positional path, added buffers have their layout elements placed at consecutive locations. On
 * the named path, inputs are matched by name to a program, either as layout elements linked to its
 * active attributes or as fields of a linked GpuBuffer. Every attribute pointer given to GL is
 * mirrored in m_sources, one entry per location, and that mirror drives draw-bound counting
 * (WholeRecords, Limit) and later re-pointing. Named inputs stay in m_inputs, so when a draw uses
 * another program, FollowProgram resolves them against that program's locations, caches up to
 * kCachedLayouts results and re-points only the named attributes. Program names are paired with a
 * deletion stamp, so a name reused after deletion is not mistaken for the program it replaced.
 */
#include "renderer/gl/vertex_array.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "gl/detail/attribute_pointer.hpp"
#include "gl/detail/draw_vertex_array_binding.hpp"
#include "gl/detail/gl_attribute_type.hpp"
#include "gl/detail/gl_buffer_storage.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/program_inputs.hpp"
#include "renderer/gl/program.hpp"

namespace renderer {

namespace {

// Only INT_1 through INT_4 count as integer. Every other value, float types included, takes the
// float path with GL_FLOAT.
bool IsIntegerType(eElementType type) {
    switch (type) {
        case eElementType::INT_1:
        case eElementType::INT_2:
        case eElementType::INT_3:
        case eElementType::INT_4:
            return true;
        default:
            return false;
    }
}

// Accepts any value from FLOAT_1 through INT_4 by numeric range, so it relies on those enumerators
// being contiguous. A value cast in from past INT_4 is refused by CheckAttributes, and its number
// appears in the message.
bool IsKnownType(eElementType type) {
    const auto value = static_cast<int>(type);
    return value >= static_cast<int>(eElementType::FLOAT_1) && value <= static_cast<int>(eElementType::INT_4);
}

// Programs whose layouts an array keeps (a depth pass, a lit pass, a picking pass, ...).
constexpr std::size_t kCachedLayouts = 16;

// While a buffer is bound to GL_ARRAY_BUFFER, GL reads the pointer argument of
// glVertexAttrib*Pointer as a byte offset into that buffer. The offset is therefore carried
// through uintptr_t into a pointer value and never dereferenced.
void const* OffsetPointer(std::uint64_t offset) {
    return reinterpret_cast<void const*>(static_cast<std::uintptr_t>(offset));
}

// Queried on every call, so it reflects whichever context is current. If the query writes nothing,
// 0 is returned and every attribute-count check then refuses.
unsigned int MaxVertexAttribs() {
    GLint max_attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max_attribs);
    return static_cast<unsigned int>(max_attribs);
}

// GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has it (OpenGL 4.4); GLsizei's range before.
std::uint64_t MaxAttributeStride() {
    const GLCapabilities& caps = GLContext::RequireCurrent()->Capabilities();
    // Offers is asked of a value built from major and minor alone, so only the version decides
    // here.
    if (!GLCapabilities{caps.major, caps.minor}.Offers(4, 4)) return INT_MAX;
    GLint most = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &most);
    // A non-positive query result also falls back to INT_MAX, the largest stride a GLsizei can
    // carry.
    return most > 0 ? static_cast<std::uint64_t>(most) : std::uint64_t{INT_MAX};
}

// Expects the array and the element's buffer to be bound. Integer elements use
// glVertexAttribIPointer, so shaders receive unconverted ints and normalized is ignored; the rest
// go through GL_FLOAT with the element's normalized flag. A divisor of 1 advances one record per
// instance, and 0 advances one per vertex.
void SetAttributePointer(GLuint index, BufferElement const& element, GLsizei stride, bool is_instanced) {
    const auto components = static_cast<GLint>(element.count);
    glEnableVertexAttribArray(index);
    if (IsIntegerType(element.type)) {
        glVertexAttribIPointer(index, components, GL_INT, stride, OffsetPointer(element.offset));
    } else {
        glVertexAttribPointer(index, components, GL_FLOAT, element.normalized ? GL_TRUE : GL_FALSE, stride,
                              OffsetPointer(element.offset));
    }
    glVertexAttribDivisor(index, is_instanced ? 1 : 0);
}

}  // namespace

VertexArray::VertexArray() : m_opengl_id(CreateGLVertexArray()) {}

// The buffer must sit on GL_ARRAY_BUFFER because glVertexAttribPointer captures whatever buffer is
// bound there at call time. m_buffers and m_instanced are parallel vectors and must both be pushed
// before SetUpAttributes, since SetAttribute reads each of them by the new index.
void VertexArray::AddVertexBuffer(std::shared_ptr<VertexBuffer> buffer, bool is_instanced) {
    if (!buffer) {
        throw std::invalid_argument("VertexArray.AddVertexBuffer: no vertex buffer given (None)");
    }
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();
    // A layout that fails any check throws here, before the array is bound or the buffer is
    // stored.
    CheckAttributes(buffer->GetLayout());

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    ScopedBufferBinding buffer_binding(buffer->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
    m_buffers.push_back(std::move(buffer));
    m_instanced.push_back(is_instanced);
    SetUpAttributes(m_buffers.size() - 1);
}

// The shared_ptr keeps the index buffer alive while it is set. A second call replaces both the GL
// binding and the held reference.
void VertexArray::SetIndexBuffer(std::shared_ptr<IndexBuffer> buffer) {
    if (!buffer) {
        throw std::invalid_argument("VertexArray.SetIndexBuffer: no index buffer given (None)");
    }
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();

    // The element-array binding belongs to the vertex array, so it is not restored.
    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->GetOpenGLId());
    m_index_buffer = std::move(buffer);
}

void VertexArray::Bind() const {
    EndParking(RequireUsable());
    glBindVertexArray(m_opengl_id.get());
}

void VertexArray::Unbind() const {
    EndParking(RequireUsable());
    glBindVertexArray(0);
}

void VertexArray::CheckAttributes(BufferLayout const& layout) const {
    for (auto const& element : layout.GetElements()) {
        if (!IsKnownType(element.type)) {
            throw std::invalid_argument("VertexArray.AddVertexBuffer: element '" + element.name +
                                        "' has an unknown type " + std::to_string(static_cast<int>(element.type)));
        }
        if (element.count < 1 || element.count > 4) {
            throw std::invalid_argument("VertexArray.AddVertexBuffer: element '" + element.name + "' has " +
                                        std::to_string(element.count) + " components; an attribute takes 1 to 4");
        }
    }
    // GL refuses a longer stride (GL_INVALID_VALUE) and keeps the attribute's
    // previous pointer, which the draws' bounds would not describe.
    const std::uint64_t max_stride = MaxAttributeStride();
    if (layout.GetStride() > max_stride) {
        throw std::invalid_argument("VertexArray.AddVertexBuffer: the layout's stride of " +
                                    std::to_string(layout.GetStride()) +
                                    " bytes is more than this OpenGL context takes (" + std::to_string(max_stride) +
                                    " bytes, GL_MAX_VERTEX_ATTRIB_STRIDE)");
    }
    // The sum is done in 64 bits so it cannot wrap. Example: with 14 attributes already set, a
    // 3-element layout needs 17, and on a context with 16 this throws length_error.
    const std::uint64_t needed = std::uint64_t{m_num_attribs} + layout.num_elements();
    const unsigned int available = MaxVertexAttribs();
    if (needed > available) {
        throw std::length_error("VertexArray.AddVertexBuffer: the layout needs " + std::to_string(needed) +
                                " vertex attributes in total, this OpenGL context has " + std::to_string(available));
    }
}

// Elements take consecutive locations from m_num_attribs, in layout order; after a 2-element
// layout, a position/normal/uv layout gets locations 2, 3 and 4. These are recorded with named
// false, so ApplyNamedSources leaves them alone and ResolveNamedInputs treats their locations as
// fixed.
void VertexArray::SetUpAttributes(std::size_t buffer) {
    for (auto const& element : m_buffers[buffer]->GetLayout().GetElements()) {
        SetAttribute(m_num_attribs, buffer, element, false);
        ++m_num_attribs;
    }
}

// Expects the array and m_buffers[buffer] bound.
void VertexArray::SetAttribute(unsigned int location, std::size_t buffer, BufferElement const& element, bool named) {
    // The layout stride goes to GL as is, with 0 meaning tightly packed. The recorded source holds
    // the computed stride instead.
    const std::uint32_t stride = m_buffers[buffer]->GetLayout().GetStride();
    SetAttributePointer(location, element, static_cast<GLsizei>(stride), m_instanced[buffer]);
    Record(ElementSource(location, buffer, element, named));
}

// Bytes is count × 4, since every element is fed as a 4-byte GL_FLOAT or GL_INT. For example, a
// 3-component element has bytes 12, and with a layout stride of 0 it records stride 12. Linked is
// false because this source reads from m_buffers.
VertexArray::AttributeSource VertexArray::ElementSource(unsigned int location, std::size_t buffer,
                                                        BufferElement const& element, bool named) const {
    const std::uint32_t stride = m_buffers[buffer]->GetLayout().GetStride();
    const std::uint64_t bytes = std::uint64_t{element.count} * 4u;
    const bool integer = IsIntegerType(element.type);
    // Stride 0 tells GL the attributes are tightly packed.
    return {location,
            buffer,
            false,
            element.offset,
            stride == 0 ? bytes : stride,
            bytes,
            m_instanced[buffer] ? 1u : 0u,
            named,
            static_cast<int>(element.count),
            static_cast<unsigned int>(integer ? GL_INT : GL_FLOAT),
            integer,
            element.normalized};
}

// Keeps m_sources at one entry per location: a later pointer for the same location replaces the
// earlier record, just as in GL the last pointer set on an index wins. It is const so the const
// draw path in Follow can call it.
void VertexArray::Record(AttributeSource const& source) const {
    for (auto& existing : m_sources) {
        if (existing.location == source.location) {
            existing = source;
            return;
        }
    }
    m_sources.push_back(source);
}

// The buffer field indexes m_linked_buffers when linked is set, and m_buffers otherwise.
std::uint64_t VertexArray::SourceSize(AttributeSource const& source) const {
    return source.linked ? m_linked_buffers[source.buffer]->GetSize() : m_buffers[source.buffer]->GetSize();
}

// The locations of each element: an input's own, or for the k-th element
// named after a matrix input, its k-th column. Throws before any GL state
// changes.
std::vector<VertexArray::AttributeLink> VertexArray::PlanLinks(Program const& program, bool allow_missing) const {
    const unsigned int available = MaxVertexAttribs();
    std::vector<AttributeLink> links;
    std::set<GLuint> taken;
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        // Counts, within this buffer only, how many elements of each active name have been seen,
        // so the k-th gets column k. Example: a mat4 input at location 3 with four "model"
        // elements gets locations 3, 4, 5 and 6. A matrix split across two buffers gives each
        // buffer fewer than its columns and is refused below.
        std::map<std::string, unsigned int> columns_given;
        for (auto const& element : m_buffers[b]->GetLayout().GetElements()) {
            const std::string where = "element '" + element.name + "' of vertex buffer " + std::to_string(b);
            const Program::ActiveAttribute input = program.FindActiveAttribute(element.name);
            if (input.location < 0) {
                // Skipped before the column count, so a missing name never reaches the final
                // per-name check.
                if (allow_missing) continue;
                throw std::invalid_argument("link_attributes: " + program.GetLabel() + " has no active attribute '" +
                                            element.name + "' (element of vertex buffer " + std::to_string(b) +
                                            "): it is not declared, or unused and removed by the compiler; "
                                            "pass allow_missing=True to leave such elements out");
            }
            const AttributeType type = FindAttributeType(input.type);
            // For a non-matrix input the column is not added, so a second element of the same name
            // lands on the same location and the taken check refuses it.
            const unsigned int column = columns_given[element.name]++;
            if (type.columns > 1 && column >= type.columns) {
                throw std::invalid_argument("link_attributes: " + where + ": attribute '" + element.name + "' of " +
                                            program.GetLabel() + " is a " + type.glsl + ", which takes " +
                                            std::to_string(type.columns) +
                                            " elements of its name (one per column), and the layout gives more");
            }
            // Computed in 64 bits so location plus column cannot wrap before the comparison.
            const std::uint64_t index = static_cast<std::uint64_t>(input.location) + (type.columns > 1 ? column : 0);
            if (index >= available) {
                throw std::invalid_argument(
                    "link_attributes: " + program.GetLabel() + " puts attribute '" + element.name +
                    "' (element of vertex buffer " + std::to_string(b) + ") at location " + std::to_string(index) +
                    ", at or past GL_MAX_VERTEX_ATTRIBS (" + std::to_string(available) +
                    ") of this OpenGL context: use locations 0 .. " + std::to_string(available - 1));
            }
            // The taken set spans all buffers, so two buffers cannot feed one location either.
            if (!taken.insert(static_cast<GLuint>(index)).second) {
                throw std::invalid_argument("link_attributes: " + where + " would share attribute location " +
                                            std::to_string(index) + " with another element");
            }
            links.push_back({b, &element, static_cast<GLuint>(index)});
        }
        // This second pass catches too few columns; too many were already refused in the loop
        // above.
        for (auto const& [name, given] : columns_given) {
            const Program::ActiveAttribute input = program.FindActiveAttribute(name);
            const AttributeType type = FindAttributeType(input.type);
            if (type.columns > 1 && given != type.columns) {
                throw std::invalid_argument("link_attributes: attribute '" + name + "' of " + program.GetLabel() +
                                            " is a " + type.glsl + ", which takes " + std::to_string(type.columns) +
                                            " elements of its name (one per column), and vertex buffer " +
                                            std::to_string(b) + " gives " + std::to_string(given));
            }
        }
    }
    return links;
}

// PlanLinks may throw, and it runs before any change. fresh is read before m_sources is rewritten,
// so it tells whether any named link existed before this call.
void VertexArray::LinkAttributes(Program const& program, bool allow_missing) {
    m_opengl_id.RequireUsable("VertexArray");
    const std::vector<AttributeLink> links = PlanLinks(program, allow_missing);
    const bool fresh = !HasNamedSources();

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    // Attributes fed by LinkBuffer stay, unless an element takes their location.
    std::vector<AttributeSource> kept;
    // Sources from AddVertexBuffer and from earlier LinkAttributes calls are not linked, so they
    // are disabled and dropped here whatever their location. Only LinkBuffer sources whose
    // location this plan leaves free survive.
    for (auto const& source : m_sources) {
        const bool retaken = std::any_of(links.begin(), links.end(),
                                         [&](AttributeLink const& link) { return link.location == source.location; });
        if (source.linked && !retaken) {
            kept.push_back(source);
        } else {
            glDisableVertexAttribArray(source.location);
        }
    }
    m_sources = std::move(kept);
    // Each buffer is bound once, and only its own links are set while it is bound, because each
    // pointer captures the buffer bound at the time.
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        ScopedBufferBinding buffer_binding(m_buffers[b]->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
        for (auto const& link : links) {
            if (link.buffer == b) SetAttribute(link.location, b, *link.element, true);
        }
    }
    // Every element is held by its name, those this program left out too: another program may read them.
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        std::vector<NamedInput> inputs;
        for (auto const& element : m_buffers[b]->GetLayout().GetElements()) {
            auto same = std::find_if(inputs.begin(), inputs.end(),
                                     [&](NamedInput const& input) { return input.name == element.name; });
            // Elements sharing a name, such as a matrix's columns, are grouped in layout order.
            // ResolveNamedInputs later takes that order as column order.
            if (same == inputs.end()) same = inputs.insert(inputs.end(), {element.name, false, b, {}, {}});
            same->elements.push_back(&element);
        }
        // RecordNamedInput replaces by name, so when two buffers use one name, the later buffer's
        // elements are the ones held.
        for (auto& input : inputs) RecordNamedInput(std::move(input));
    }
    LinkedWith(program.GetOpenGLId(), fresh);
    // Runs after m_sources and m_inputs are final, so a linked buffer whose locations were all
    // retaken is let go.
    ReleaseUnreadBuffers();
}

void VertexArray::LinkBuffer(std::shared_ptr<GpuBuffer> buffer, Program const& program, VertexSource const& source,
                             char const* what) {
    if (!buffer) throw std::invalid_argument(std::string(what) + ": no buffer given (None)");
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();
    const std::uint64_t max_stride = MaxAttributeStride();
    // Stride 0 is refused, unlike a layout stride where 0 means packed, because the recorded
    // stride becomes WholeRecords' divisor.
    if (source.stride < 1 || source.stride > max_stride) {
        throw std::invalid_argument(std::string(what) + ": stride must be 1 .. " + std::to_string(max_stride) +
                                    " bytes on this OpenGL context, got " + std::to_string(source.stride));
    }
    // Fields are resolved before anything is bound, so a field the program lacks or a bad location
    // throws with the array unchanged.
    const auto pointers = ResolveVertexSource(what, LookupOf(program), source, MaxVertexAttribs());

    const bool fresh = !HasNamedSources();
    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    ScopedBufferBinding buffer_binding(buffer->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
    // Relinking the same buffer reuses its slot, and other sources keep their indices.
    const std::size_t index = LinkedBufferIndex(std::move(buffer));
    const auto stride = static_cast<GLsizei>(source.stride);
    for (auto const& pointer : pointers) {
        // Field offsets are relative to the source offset; for example, a source offset of 16 and
        // a field offset of 12 give byte 28.
        const std::uint64_t offset = source.offset + pointer.offset;
        glEnableVertexAttribArray(pointer.location);
        if (pointer.integer) {
            glVertexAttribIPointer(pointer.location, pointer.components, pointer.type, stride, OffsetPointer(offset));
        } else {
            glVertexAttribPointer(pointer.location, pointer.components, pointer.type,
                                  pointer.normalized ? GL_TRUE : GL_FALSE, stride, OffsetPointer(offset));
        }
        glVertexAttribDivisor(pointer.location, source.divisor);
        Record({pointer.location, index, true, offset, source.stride, pointer.bytes, source.divisor, true,
                pointer.components, pointer.type, pointer.integer, pointer.normalized});
    }
    // Every field is held by its name, those this program left out too: another program may read them.
    for (auto const& field : source.fields) {
        VertexSource one = source;
        one.fields = {field};
        one.allow_missing = false;
        RecordNamedInput({field.name, true, index, std::move(one), {}});
    }
    LinkedWith(program.GetOpenGLId(), fresh);
    ReleaseUnreadBuffers();
}

std::size_t VertexArray::LinkedBufferIndex(std::shared_ptr<GpuBuffer> buffer) {
    auto found = std::find(m_linked_buffers.begin(), m_linked_buffers.end(), buffer);
    // The buffer goes to the first emptied slot, or is appended. Example: with slots [A, null, B],
    // linking C uses slot 1.
    if (found == m_linked_buffers.end()) found = std::find(m_linked_buffers.begin(), m_linked_buffers.end(), nullptr);
    if (found == m_linked_buffers.end()) found = m_linked_buffers.insert(m_linked_buffers.end(), nullptr);
    *found = std::move(buffer);
    return static_cast<std::size_t>(found - m_linked_buffers.begin());
}

// GL no longer reads a linked buffer once every location that read it was
// pointed elsewhere, and no program can read it once no named input holds
// it: keeping it would keep its storage for the array's life (a buffer made
// per frame and linked to the same input). Its slot is reused.
void VertexArray::ReleaseUnreadBuffers() const {
    // Slots are reset rather than erased, so the buffer indices held by other sources and inputs
    // stay valid.
    std::vector<bool> read(m_linked_buffers.size(), false);
    for (auto const& source : m_sources) {
        if (source.linked) read[source.buffer] = true;
    }
    for (auto const& input : m_inputs) {
        if (input.linked) read[input.buffer] = true;
    }
    for (std::size_t i = 0; i < m_linked_buffers.size(); ++i) {
        if (!read[i]) m_linked_buffers[i].reset();
    }
}

bool VertexArray::HasNamedSources() const {
    // True after a LinkAttributes, LinkBuffer or Follow has left a named attribute in place.
    // Callers read it before making their own changes.
    return std::any_of(m_sources.begin(), m_sources.end(), [](AttributeSource const& source) { return source.named; });
}

// Holds one NamedInput per name across every buffer and linked buffer. A new one replaces the old
// one wholesale, so a LinkBuffer field named like a layout element takes that element's place.
void VertexArray::RecordNamedInput(NamedInput input) {
    for (auto& existing : m_inputs) {
        if (existing.name == input.name) {
            existing = std::move(input);
            return;
        }
    }
    m_inputs.push_back(std::move(input));
}

// The named attributes are this program's when it made every link so far
// (`fresh`: none before), else a mix that the next draw sets again.
void VertexArray::LinkedWith(unsigned int program, bool fresh) {
    ForgetDeletedPrograms();
    // Every cached layout was resolved from the previous m_inputs, so all of them are dropped.
    m_layouts.clear();
    // Example: LinkAttributes with program 5 on a fresh array sets m_program to 5. A later
    // LinkBuffer with program 7 sets it to 0, so the next FollowProgram with either 5 or 7
    // resolves again.
    m_program = fresh || m_program == program ? program : 0;
    m_program_deletions = ProgramDeletionsOf(program);
    // m_link_programs keeps one entry per program name, and a repeat refreshes that entry's
    // deletion stamp.
    for (auto& [linked, deletions] : m_link_programs) {
        if (linked == program) {
            deletions = m_program_deletions;
            return;
        }
    }
    m_link_programs.emplace_back(program, m_program_deletions);
}

void VertexArray::FollowProgram(char const* what, unsigned int program) const {
    // Skipped for an array with no named inputs and for a draw with no program. It also returns
    // early when the program is the one last applied and no program has been deleted since.
    if (m_inputs.empty() || program == 0) return;
    if (program == m_program && ProgramDeletions() == m_seen_deletions) return;
    Follow(what, program);
}

void VertexArray::Follow(char const* what, unsigned int program) const {
    if (ProgramDeletions() != m_seen_deletions) {
        ForgetDeletedPrograms();
        // If the current program survived the deletions, its attributes are still in place. If it
        // was deleted, ForgetDeletedPrograms has set m_program to 0, so no nonzero program
        // matches.
        if (program == m_program) return;
    }
    auto cached = std::find_if(m_layouts.begin(), m_layouts.end(),
                               [&](ProgramLayout const& layout) { return layout.program == program; });
    if (cached == m_layouts.end()) {
        // Resolved before any GL state changes: a refused program leaves the array as it was.
        std::vector<AttributeSource> sources = ResolveNamedInputs(what, program);
        // When full, the oldest inserted layout is evicted; a cache hit does not move its entry.
        if (m_layouts.size() >= kCachedLayouts) m_layouts.erase(m_layouts.begin());
        cached = m_layouts.insert(m_layouts.end(), {program, ProgramDeletionsOf(program), std::move(sources)});
    }
    ApplyNamedSources(cached->sources);
    // Only reached after the cached sources were applied, so m_program always names the program
    // the named attributes were last pointed for.
    m_program = program;
    m_program_deletions = cached->deletions;
    ReleaseUnreadBuffers();
}

// A program name deleted since a layout was resolved for it may now be another program's.
void VertexArray::ForgetDeletedPrograms() const {
    // Updated first, so FollowProgram's early return holds again until the next deletion.
    m_seen_deletions = ProgramDeletions();
    const auto deleted = [](unsigned int program, std::uint64_t deletions) {
        return ProgramDeletionsOf(program) != deletions;
    };
    m_layouts.erase(
        std::remove_if(m_layouts.begin(), m_layouts.end(),
                       [&](ProgramLayout const& layout) { return deleted(layout.program, layout.deletions); }),
        m_layouts.end());
    m_link_programs.erase(std::remove_if(m_link_programs.begin(), m_link_programs.end(),
                                         [&](auto const& linked) { return deleted(linked.first, linked.second); }),
                          m_link_programs.end());
    // With m_program at 0, the next draw with any program resolves afresh.
    if (m_program != 0 && deleted(m_program, m_program_deletions)) m_program = 0;
}

bool VertexArray::LinkedWithProgram(unsigned int program) const {
    // True only when LinkAttributes or LinkBuffer was called with this program and it has not been
    // deleted since.
    const std::uint64_t deletions = ProgramDeletionsOf(program);
    return std::any_of(m_link_programs.begin(), m_link_programs.end(),
                       [&](auto const& linked) { return linked.first == program && linked.second == deletions; });
}

// Where `program` reads each named input. Throws before any GL state changes.
std::vector<VertexArray::AttributeSource> VertexArray::ResolveNamedInputs(char const* what,
                                                                          unsigned int program) const {
    const std::vector<ProgramInput> inputs = ReadProgramInputs(program);
    const InputLookup lookup{BoundProgramLabel(program), [&inputs](std::string const& name) {
                                 for (auto const& input : inputs) {
                                     if (input.name == name) return input.attribute;
                                 }
                                 return Program::ActiveAttribute{};
                             }};
    // For a program linked explicitly, inputs without a named input are left unfed instead of
    // refused.
    const bool may_leave_unfed = LinkedWithProgram(program);
    const unsigned int max_attribs = MaxVertexAttribs();
    // Locations set by AddVertexBuffer; a program input at one of them counts as fed positionally.
    std::set<unsigned int> fixed;
    for (auto const& source : m_sources) {
        if (!source.named) fixed.insert(source.location);
    }
    std::vector<AttributeSource> sources;
    for (auto const& input : inputs) {
        const auto named = std::find_if(m_inputs.begin(), m_inputs.end(),
                                        [&](NamedInput const& held) { return held.name == input.name; });
        const AttributeType type = FindAttributeType(input.attribute.type);
        const std::string input_text =
            "the " + std::string(type.glsl) + " input '" + input.name + "' of " + lookup.label;
        if (named == m_inputs.end()) {
            if (may_leave_unfed || fixed.count(static_cast<unsigned int>(input.attribute.location)) != 0) continue;
            throw std::invalid_argument(std::string(what) + ": the vertex array does not feed " + input_text +
                                        ": link it by name (vertex_array, link_buffer or link_attributes)");
        }
        const std::size_t first = sources.size();
        if (named->linked) {
            for (auto const& pointer : ResolveVertexSource(what, lookup, named->source, max_attribs)) {
                sources.push_back({pointer.location, named->buffer, true, named->source.offset + pointer.offset,
                                   named->source.stride, pointer.bytes, named->source.divisor, true, pointer.components,
                                   pointer.type, pointer.integer, pointer.normalized});
            }
        } else {
            // Layout inputs need exactly one element per column; for example, a mat3 input needs
            // three elements of its name.
            if (named->elements.size() != type.columns) {
                throw std::invalid_argument(
                    std::string(what) + ": " + input_text + " takes " + std::to_string(type.columns) +
                    " layout elements of its name (one per column), and vertex buffer " +
                    std::to_string(named->buffer) + " gives " + std::to_string(named->elements.size()));
            }
            for (unsigned int column = 0; column < type.columns; ++column) {
                const auto location = static_cast<unsigned int>(input.attribute.location) + column;
                if (location >= max_attribs) {
                    throw std::invalid_argument(std::string(what) + ": " + input_text + " takes location " +
                                                std::to_string(location) + ", past GL_MAX_VERTEX_ATTRIBS (" +
                                                std::to_string(max_attribs) + ")");
                }
                sources.push_back(ElementSource(location, named->buffer, *named->elements[column], true));
            }
        }
        // Applied to linked and element sources alike, so no named input may take a positional
        // location.
        for (std::size_t i = first; i < sources.size(); ++i) {
            if (fixed.count(sources[i].location) != 0) {
                throw std::invalid_argument(std::string(what) + ": " + input_text + " takes location " +
                                            std::to_string(sources[i].location) +
                                            ", which an attribute added by AddVertexBuffer holds");
            }
        }
    }
    return sources;
}

// Points the named attributes as `sources` say; locations no longer read are disabled.
void VertexArray::ApplyNamedSources(std::vector<AttributeSource> const& sources) const {
    // Positional sources are untouched. A named location that the new set still uses is not
    // disabled, only re-pointed.
    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    for (auto const& source : m_sources) {
        if (!source.named) continue;
        const bool kept = std::any_of(sources.begin(), sources.end(),
                                      [&](AttributeSource const& next) { return next.location == source.location; });
        if (!kept) glDisableVertexAttribArray(source.location);
    }
    m_sources.erase(
        std::remove_if(m_sources.begin(), m_sources.end(), [](AttributeSource const& source) { return source.named; }),
        m_sources.end());
    for (auto const& source : sources) {
        const GLuint buffer =
            source.linked ? m_linked_buffers[source.buffer]->GetOpenGLId() : m_buffers[source.buffer]->GetOpenGLId();
        // Each source's own buffer is bound around its pointer call, since the pointer captures
        // it.
        ScopedBufferBinding buffer_binding(buffer, {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
        const auto stride = static_cast<GLsizei>(source.stride);
        glEnableVertexAttribArray(source.location);
        if (source.integer) {
            glVertexAttribIPointer(source.location, source.components, source.type, stride,
                                   OffsetPointer(source.offset));
        } else {
            glVertexAttribPointer(source.location, source.components, source.type,
                                  source.normalized ? GL_TRUE : GL_FALSE, stride, OffsetPointer(source.offset));
        }
        glVertexAttribDivisor(source.location, source.divisor);
        // Every named record was erased above, so this rebuilds them exactly from sources.
        Record(source);
    }
}

std::uint64_t VertexArray::WholeRecords(AttributeSource const& source) const {
    const std::uint64_t size = SourceSize(source);
    // Cached per source against the buffer size it was computed for, so a resized buffer is
    // counted again.
    if (size == source.counted_size) return source.counted_records;
    std::uint64_t records = 0;
    // Counts records that fit whole. Example: size 100, offset 4, bytes 12 and stride 16 give (100
    // − 4 − 12) / 16 + 1 = 6, since the last record spans bytes 84 to 96. If the offset is past
    // the end or fewer than bytes remain, the count is 0.
    if (source.offset <= size && size - source.offset >= source.bytes) {
        records = (size - source.offset - source.bytes) / source.stride + 1;
    }
    source.counted_size = size;
    source.counted_records = records;
    return records;
}

std::optional<unsigned int> VertexArray::Limit(bool instanced, std::uint64_t base_instance) const {
    std::optional<std::uint64_t> limit;
    for (auto const& source : m_sources) {
        // Only per-instance sources are counted for instanced limits and only per-vertex ones
        // otherwise, so the divisor below is never 0.
        if ((source.divisor != 0) != instanced) continue;
        std::uint64_t count = WholeRecords(source);
        if (instanced) {
            // Instance i reads record base_instance + i / divisor.
            count = count > base_instance ? count - base_instance : 0;
            // Saturates at UINT_MAX. Example: 10 records, base_instance 4 and divisor 2 allow (10
            // − 4) × 2 = 12 instances, because instance 11 reads record 4 + 5 = 9.
            count = count > UINT_MAX / source.divisor ? std::uint64_t{UINT_MAX} : count * source.divisor;
        }
        limit = limit ? std::min(*limit, count) : count;
    }
    // No source of the asked kind means no limit, rather than a limit of 0.
    if (!limit) return std::nullopt;
    return static_cast<unsigned int>(std::min<std::uint64_t>(*limit, UINT_MAX));
}

std::string VertexArray::ToString() const {
    const std::string index_buffer = m_index_buffer ? m_index_buffer->ToString() : "None";
    return "VertexArray(opengl_id=" + std::to_string(GetOpenGLId()) + ", num_attribs=" + std::to_string(m_num_attribs) +
           ", num_buffers=" + std::to_string(m_buffers.size()) + ", index_buffer=" + index_buffer + ")";
}

}  // namespace renderer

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
#include "renderer/gl/program.hpp"

namespace renderer {

namespace {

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

bool IsKnownType(eElementType type) {
    const auto value = static_cast<int>(type);
    return value >= static_cast<int>(eElementType::FLOAT_1) && value <= static_cast<int>(eElementType::INT_4);
}

void const* OffsetPointer(std::uint64_t offset) {
    return reinterpret_cast<void const*>(static_cast<std::uintptr_t>(offset));
}

unsigned int MaxVertexAttribs() {
    GLint max_attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max_attribs);
    return static_cast<unsigned int>(max_attribs);
}

// GL_MAX_VERTEX_ATTRIB_STRIDE where the driver has it (OpenGL 4.4); GLsizei's range before.
std::uint64_t MaxAttributeStride() {
    const GLCapabilities& caps = GLContext::RequireCurrent()->Capabilities();
    if (!GLCapabilities{caps.major, caps.minor}.Offers(4, 4)) return INT_MAX;
    GLint most = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &most);
    return most > 0 ? static_cast<std::uint64_t>(most) : std::uint64_t{INT_MAX};
}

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

void VertexArray::AddVertexBuffer(std::shared_ptr<VertexBuffer> buffer, bool is_instanced) {
    if (!buffer) {
        throw std::invalid_argument("VertexArray.AddVertexBuffer: no vertex buffer given (None)");
    }
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();
    CheckAttributes(buffer->GetLayout());

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    ScopedBufferBinding buffer_binding(buffer->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
    m_buffers.push_back(std::move(buffer));
    m_instanced.push_back(is_instanced);
    SetUpAttributes(m_buffers.size() - 1);
}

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
    const std::uint64_t needed = std::uint64_t{m_num_attribs} + layout.num_elements();
    const unsigned int available = MaxVertexAttribs();
    if (needed > available) {
        throw std::length_error("VertexArray.AddVertexBuffer: the layout needs " + std::to_string(needed) +
                                " vertex attributes in total, this OpenGL context has " + std::to_string(available));
    }
}

void VertexArray::SetUpAttributes(std::size_t buffer) {
    for (auto const& element : m_buffers[buffer]->GetLayout().GetElements()) {
        SetAttribute(m_num_attribs, buffer, element);
        ++m_num_attribs;
    }
}

// Expects the array and m_buffers[buffer] bound.
void VertexArray::SetAttribute(unsigned int location, std::size_t buffer, BufferElement const& element) {
    const std::uint32_t stride = m_buffers[buffer]->GetLayout().GetStride();
    SetAttributePointer(location, element, static_cast<GLsizei>(stride), m_instanced[buffer]);
    const std::uint64_t bytes = std::uint64_t{element.count} * 4u;
    // Stride 0 tells GL the attributes are tightly packed.
    Record(
        {location, buffer, false, element.offset, stride == 0 ? bytes : stride, bytes, m_instanced[buffer] ? 1u : 0u});
}

void VertexArray::Record(AttributeSource const& source) {
    for (auto& existing : m_sources) {
        if (existing.location == source.location) {
            existing = source;
            return;
        }
    }
    m_sources.push_back(source);
}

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
        std::map<std::string, unsigned int> columns_given;
        for (auto const& element : m_buffers[b]->GetLayout().GetElements()) {
            const std::string where = "element '" + element.name + "' of vertex buffer " + std::to_string(b);
            const Program::ActiveAttribute input = program.FindActiveAttribute(element.name);
            if (input.location < 0) {
                if (allow_missing) continue;
                throw std::invalid_argument("link_attributes: " + program.GetLabel() + " has no active attribute '" +
                                            element.name + "' (element of vertex buffer " + std::to_string(b) +
                                            "): it is not declared, or unused and removed by the compiler; "
                                            "pass allow_missing=True to leave such elements out");
            }
            const AttributeType type = FindAttributeType(input.type);
            const unsigned int column = columns_given[element.name]++;
            if (type.columns > 1 && column >= type.columns) {
                throw std::invalid_argument("link_attributes: " + where + ": attribute '" + element.name + "' of " +
                                            program.GetLabel() + " is a " + type.glsl + ", which takes " +
                                            std::to_string(type.columns) +
                                            " elements of its name (one per column), and the layout gives more");
            }
            const std::uint64_t index = static_cast<std::uint64_t>(input.location) + (type.columns > 1 ? column : 0);
            if (index >= available) {
                throw std::invalid_argument(
                    "link_attributes: " + program.GetLabel() + " puts attribute '" + element.name +
                    "' (element of vertex buffer " + std::to_string(b) + ") at location " + std::to_string(index) +
                    ", at or past GL_MAX_VERTEX_ATTRIBS (" + std::to_string(available) +
                    ") of this OpenGL context: use locations 0 .. " + std::to_string(available - 1));
            }
            if (!taken.insert(static_cast<GLuint>(index)).second) {
                throw std::invalid_argument("link_attributes: " + where + " would share attribute location " +
                                            std::to_string(index) + " with another element");
            }
            links.push_back({b, &element, static_cast<GLuint>(index)});
        }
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

void VertexArray::LinkAttributes(Program const& program, bool allow_missing) {
    m_opengl_id.RequireUsable("VertexArray");
    const std::vector<AttributeLink> links = PlanLinks(program, allow_missing);

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    // Attributes fed by LinkBuffer stay, unless an element takes their location.
    std::vector<AttributeSource> kept;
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
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        ScopedBufferBinding buffer_binding(m_buffers[b]->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
        for (auto const& link : links) {
            if (link.buffer == b) SetAttribute(link.location, b, *link.element);
        }
    }
}

void VertexArray::LinkBuffer(std::shared_ptr<GpuBuffer> buffer, Program const& program, VertexSource const& source) {
    if (!buffer) throw std::invalid_argument("link_buffer: no buffer given (None)");
    m_opengl_id.RequireUsable("VertexArray");
    buffer->RequireUsable();
    const std::uint64_t max_stride = MaxAttributeStride();
    if (source.stride < 1 || source.stride > max_stride) {
        throw std::invalid_argument("link_buffer: stride must be 1 .. " + std::to_string(max_stride) +
                                    " bytes on this OpenGL context, got " + std::to_string(source.stride));
    }
    const auto pointers = ResolveVertexSource("link_buffer", program, source, MaxVertexAttribs());

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    ScopedBufferBinding buffer_binding(buffer->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
    m_linked_buffers.push_back(std::move(buffer));
    const std::size_t index = m_linked_buffers.size() - 1;
    const auto stride = static_cast<GLsizei>(source.stride);
    for (auto const& pointer : pointers) {
        const std::uint64_t offset = source.offset + pointer.offset;
        glEnableVertexAttribArray(pointer.location);
        if (pointer.integer) {
            glVertexAttribIPointer(pointer.location, pointer.components, pointer.type, stride, OffsetPointer(offset));
        } else {
            glVertexAttribPointer(pointer.location, pointer.components, pointer.type,
                                  pointer.normalized ? GL_TRUE : GL_FALSE, stride, OffsetPointer(offset));
        }
        glVertexAttribDivisor(pointer.location, source.divisor);
        Record({pointer.location, index, true, offset, source.stride, pointer.bytes, source.divisor});
    }
}

std::uint64_t VertexArray::WholeRecords(AttributeSource const& source) const {
    const std::uint64_t size = SourceSize(source);
    if (size == source.counted_size) return source.counted_records;
    std::uint64_t records = 0;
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
        if ((source.divisor != 0) != instanced) continue;
        std::uint64_t count = WholeRecords(source);
        if (instanced) {
            // Instance i reads record base_instance + i / divisor.
            count = count > base_instance ? count - base_instance : 0;
            count = count > UINT_MAX / source.divisor ? std::uint64_t{UINT_MAX} : count * source.divisor;
        }
        limit = limit ? std::min(*limit, count) : count;
    }
    if (!limit) return std::nullopt;
    return static_cast<unsigned int>(std::min<std::uint64_t>(*limit, UINT_MAX));
}

std::string VertexArray::ToString() const {
    const std::string index_buffer = m_index_buffer ? m_index_buffer->ToString() : "None";
    return "VertexArray(opengl_id=" + std::to_string(GetOpenGLId()) + ", num_attribs=" + std::to_string(m_num_attribs) +
           ", num_buffers=" + std::to_string(m_buffers.size()) + ", index_buffer=" + index_buffer + ")";
}

}  // namespace renderer

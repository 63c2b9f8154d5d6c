#include "renderer/gl/vertex_array.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>

#include "gl/detail/draw_vertex_array_binding.hpp"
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

void const* OffsetPointer(std::uint32_t offset) {
    return reinterpret_cast<void const*>(static_cast<std::uintptr_t>(offset));
}

unsigned int MaxVertexAttribs() {
    GLint max_attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max_attribs);
    return static_cast<unsigned int>(max_attribs);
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

// One layout element of one buffer, and the attribute location it goes to.
struct AttributeLink {
    std::size_t buffer;
    BufferElement const* element;
    GLuint location;
};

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
    if (layout.GetStride() > static_cast<std::uint32_t>(INT_MAX)) {
        throw std::invalid_argument("VertexArray.AddVertexBuffer: the layout's stride of " +
                                    std::to_string(layout.GetStride()) + " bytes is more than OpenGL takes (" +
                                    std::to_string(INT_MAX) + ")");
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
    m_sources.push_back({buffer, element.offset, stride == 0 ? bytes : stride, bytes});
}

void VertexArray::LinkAttributes(Program const& program, bool allow_missing) {
    m_opengl_id.RequireUsable("VertexArray");
    const unsigned int available = MaxVertexAttribs();
    std::vector<AttributeLink> links;
    std::set<GLuint> taken;
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        for (auto const& element : m_buffers[b]->GetLayout().GetElements()) {
            const int location = program.GetAttributeLocation(element.name.c_str());
            if (location < 0) {
                if (allow_missing) continue;
                throw std::invalid_argument("link_attributes: " + program.GetLabel() + " has no active attribute '" +
                                            element.name + "' (element of vertex buffer " + std::to_string(b) +
                                            "): it is not declared, or unused and removed by the compiler; "
                                            "pass allow_missing=True to leave such elements out");
            }
            const auto index = static_cast<GLuint>(location);
            if (index >= available) {
                throw std::invalid_argument(
                    "link_attributes: " + program.GetLabel() + " puts attribute '" + element.name +
                    "' (element of vertex buffer " + std::to_string(b) + ") at location " + std::to_string(location) +
                    ", at or past GL_MAX_VERTEX_ATTRIBS (" + std::to_string(available) +
                    ") of this OpenGL context: use locations 0 .. " + std::to_string(available - 1));
            }
            if (!taken.insert(index).second) {
                throw std::invalid_argument("link_attributes: element '" + element.name + "' of vertex buffer " +
                                            std::to_string(b) + " would share attribute location " +
                                            std::to_string(location) + " with another element");
            }
            links.push_back({b, &element, index});
        }
    }

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    for (GLuint index = 0; index < available; ++index) glDisableVertexAttribArray(index);
    m_sources.clear();
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        ScopedBufferBinding buffer_binding(m_buffers[b]->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
        for (auto const& link : links) {
            if (link.buffer == b) SetAttribute(link.location, b, *link.element);
        }
    }
}

std::optional<unsigned int> VertexArray::Limit(bool instanced) const {
    std::optional<std::uint64_t> limit;
    for (auto const& source : m_sources) {
        if (m_instanced[source.buffer] != instanced) continue;
        const std::uint64_t size = m_buffers[source.buffer]->GetSize();
        const std::uint64_t end = source.offset + source.bytes;
        const std::uint64_t count = size < end ? 0 : (size - end) / source.stride + 1;
        limit = limit ? std::min(*limit, count) : count;
    }
    if (!limit) return std::nullopt;
    return static_cast<unsigned int>(*limit);
}

std::string VertexArray::ToString() const {
    const std::string index_buffer = m_index_buffer ? m_index_buffer->ToString() : "None";
    return "VertexArray(opengl_id=" + std::to_string(GetOpenGLId()) + ", num_attribs=" + std::to_string(m_num_attribs) +
           ", num_buffers=" + std::to_string(m_buffers.size()) + ", index_buffer=" + index_buffer + ")";
}

}  // namespace renderer

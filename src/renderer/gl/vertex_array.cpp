#include "renderer/gl/vertex_array.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>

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

void SetAttribute(GLuint index, BufferElement const& element, GLsizei stride, bool is_instanced) {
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
    SetUpAttributes(buffer->GetLayout(), is_instanced);
    m_buffers.push_back(std::move(buffer));
    m_instanced.push_back(is_instanced);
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
    m_opengl_id.RequireUsable("VertexArray");
    glBindVertexArray(m_opengl_id.get());
}

void VertexArray::Unbind() const {
    m_opengl_id.RequireUsable("VertexArray");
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
    const std::uint64_t needed = std::uint64_t{m_num_attribs} + layout.num_elements();
    const unsigned int available = MaxVertexAttribs();
    if (needed > available) {
        throw std::length_error("VertexArray.AddVertexBuffer: the layout needs " + std::to_string(needed) +
                                " vertex attributes in total, this OpenGL context has " + std::to_string(available));
    }
}

void VertexArray::SetUpAttributes(BufferLayout const& layout, bool is_instanced) {
    const auto stride = static_cast<GLsizei>(layout.GetStride());
    for (auto const& element : layout.GetElements()) {
        SetAttribute(m_num_attribs, element, stride, is_instanced);
        ++m_num_attribs;
    }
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
            if (!taken.insert(index).second || index >= available) {
                throw std::invalid_argument("link_attributes: element '" + element.name + "' of vertex buffer " +
                                            std::to_string(b) + " would share attribute location " +
                                            std::to_string(location) + " with another element");
            }
            links.push_back({b, &element, index});
        }
    }

    ScopedVertexArrayBinding array_binding(m_opengl_id.get());
    for (GLuint index = 0; index < available; ++index) glDisableVertexAttribArray(index);
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        ScopedBufferBinding buffer_binding(m_buffers[b]->GetOpenGLId(), {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING});
        const auto stride = static_cast<GLsizei>(m_buffers[b]->GetLayout().GetStride());
        for (auto const& link : links) {
            if (link.buffer == b) SetAttribute(link.location, *link.element, stride, m_instanced[b]);
        }
    }
}

std::optional<unsigned int> VertexArray::Limit(bool instanced) const {
    std::optional<unsigned int> limit;
    for (std::size_t b = 0; b < m_buffers.size(); ++b) {
        if (m_instanced[b] != instanced || m_buffers[b]->GetLayout().num_elements() == 0) continue;
        const unsigned int count = m_buffers[b]->GetVertexCount();
        limit = limit ? std::min(*limit, count) : count;
    }
    return limit;
}

std::string VertexArray::ToString() const {
    const std::string index_buffer = m_index_buffer ? m_index_buffer->ToString() : "None";
    return "VertexArray(opengl_id=" + std::to_string(GetOpenGLId()) + ", num_attribs=" + std::to_string(m_num_attribs) +
           ", num_buffers=" + std::to_string(m_buffers.size()) + ", index_buffer=" + index_buffer + ")";
}

}  // namespace renderer

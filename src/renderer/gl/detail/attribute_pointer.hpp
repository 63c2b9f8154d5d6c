#pragma once

#include <cstdint>
#include <vector>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/program_inputs.hpp"
#include "renderer/gl/vertex_source.hpp"

namespace renderer {

// One glVertexAttrib(I)Pointer call: a location, the components it reads
// and how, at `offset` within a record. A matrix field gives one per column.
struct AttributePointer {
    GLuint location;
    GLint components;
    GLenum type;
    bool integer;  // glVertexAttribIPointer: the input is int or uint
    bool normalized;
    std::uint64_t offset;
    std::uint64_t bytes;
};

// The pointers that feed `program`'s inputs from `source`'s fields. Each field
// must match its input: float32 or float16 data for float inputs (or
// integers with `normalized`), signed integers for int inputs, unsigned ones
// for uint inputs, and the input's shape. Throws std::invalid_argument naming
// the field, the input's GLSL type and the data given, before any GL state
// changes; `what` names the call. A matrix input also takes a flat field of
// all its components (columns one after another).
std::vector<AttributePointer> ResolveVertexSource(char const* what, InputLookup const& program,
                                                  VertexSource const& source, unsigned int max_attribs);

}  // namespace renderer

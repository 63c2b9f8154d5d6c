/*
 * Checks each field of a parsed VertexSource against the active inputs of a program and turns each
 * field that passes into AttributePointer records for GL. For every field it looks the input up by
 * name, then checks in turn the array size, the data kind against the input's kind, the field's
 * shape against the input's columns and rows, the location range against GL_MAX_VERTEX_ATTRIBS,
 * and that no location is fed twice. The helpers in the anonymous namespace classify scalar types
 * and build the text that RefuseField throws as std::invalid_argument.
 */
#include "renderer/gl/vertex_source.hpp"

#include <set>
#include <stdexcept>
#include <string>

#include "gl/detail/attribute_pointer.hpp"
#include "gl/detail/gl_attribute_type.hpp"

namespace renderer {

namespace {

// The GL type of one component: the client type the pixel format table gives that scalar.
GLenum GLComponentType(eScalarType type) { return static_cast<GLenum>(PixelFormatFor(type, 1).type); }

// These classify scalar types for KindMismatch. A type in none of the three sets is accepted by no
// input kind.
bool IsSigned(eScalarType type) {
    return type == eScalarType::INT_8 || type == eScalarType::INT_16 || type == eScalarType::INT_32;
}
bool IsUnsigned(eScalarType type) {
    return type == eScalarType::UINT_8 || type == eScalarType::UINT_16 || type == eScalarType::UINT_32;
}
bool IsFloat(eScalarType type) { return type == eScalarType::FLOAT_16 || type == eScalarType::FLOAT_32; }

// Writes shapes as tuples: {} gives '()', {3} gives '(3,)' with a trailing comma, and {4, 3} gives
// '(4, 3)'.
std::string ShapeText(std::vector<std::uint32_t> const& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(shape[i]);
    }
    return text + (shape.size() == 1 ? ",)" : ")");
}

// Used in every refusal. For example, an f8 field of count 3 reads 'float64 of shape (3,)'.
std::string FieldText(VertexField const& field) {
    const std::string data = field.unsupported.empty() ? ScalarName(field.component) : field.unsupported;
    return data + (field.normalized ? " (normalized)" : "") + " of shape " + ShapeText(field.shape);
}

// The shape a field must have for `type`: () or (n,) for vectors, (columns, rows) for matrices.
bool ShapeFits(AttributeType const& type, std::vector<std::uint32_t> const& shape) {
    // A matrix input with 4 columns of 3 rows accepts either the flat (12,) or (4, 3).
    if (type.columns > 1) {
        if (shape.size() == 1) return shape[0] == type.columns * type.rows;  // flat, columns one after another
        return shape.size() == 2 && shape[0] == type.columns && shape[1] == type.rows;
    }
    // A scalar input with one row accepts () or (1,), while a vector of n rows accepts only (n,).
    if (shape.empty()) return type.rows == 1;
    return shape.size() == 1 && shape[0] == type.rows;
}

std::string ExpectedShape(AttributeType const& type) {
    if (type.columns > 1) {
        return "shape (" + std::to_string(type.columns) + ", " + std::to_string(type.rows) +
               "): " + std::to_string(type.columns) + " columns of " + std::to_string(type.rows) + " (or " +
               std::to_string(type.columns * type.rows) + " components in column order)";
    }
    return type.rows == 1 ? "shape () or (1,)" : "shape (" + std::to_string(type.rows) + ",)";
}

// Why `field`'s components cannot feed an input of `type`, or empty when they can.
std::string KindMismatch(AttributeType const& type, VertexField const& field) {
    // Data no input accepts is refused before the input's kind is even looked at.
    if (!field.unsupported.empty()) {
        return "vertex data is float32, float16 or (u)int8/16/32 in native byte order; convert it "
               "(numpy's astype), nothing is cast here";
    }
    const eScalarType c = field.component;
    switch (type.kind) {
        case eAttributeKind::FLOAT:
            // Float inputs take unnormalized float data or normalized integers. Normalized float
            // data gets its own message just below.
            if (IsFloat(c) && !field.normalized) return {};
            if ((IsSigned(c) || IsUnsigned(c)) && field.normalized) return {};
            if (IsFloat(c)) return "normalized applies to integer data only";
            return "float inputs take float32 or float16 data, or integers read as normalized fractions "
                   "(name the field in normalized)";
        case eAttributeKind::INT:
            if (IsSigned(c) && !field.normalized) return {};
            return field.normalized ? "int inputs read integers as they are (no normalized)"
                                    : "int inputs take int8, int16 or int32 data";
        case eAttributeKind::UINT:
            if (IsUnsigned(c) && !field.normalized) return {};
            return field.normalized ? "uint inputs read integers as they are (no normalized)"
                                    : "uint inputs take uint8, uint16 or uint32 data";
        // Double inputs, and any kind the switch does not return for, end at the refusal after it.
        case eAttributeKind::DOUBLE:
            break;
    }
    return "double inputs are not supported: declare the input as float";
}

[[noreturn]] void RefuseField(char const* what, VertexField const& field, std::string const& why) {
    throw std::invalid_argument(std::string(what) + ": field '" + field.name + "' (" + FieldText(field) + ") " + why);
}

}  // namespace

std::vector<AttributePointer> ResolveVertexSource(char const* what, InputLookup const& program,
                                                  VertexSource const& source, unsigned int max_attribs) {
    std::vector<AttributePointer> pointers;
    std::set<GLuint> taken;
    for (auto const& field : source.fields) {
        const Program::ActiveAttribute input = program.find(field.name);
        // A negative location marks a name with no active input. With allow_missing the field is
        // skipped and gets no pointers.
        if (input.location < 0) {
            if (source.allow_missing) continue;
            RefuseField(what, field,
                        "names no active input of " + program.label +
                            ": it is not declared, or unused and removed by the compiler; pass allow_missing=True "
                            "to leave such fields out");
        }
        const AttributeType type = FindAttributeType(input.type);
        const std::string input_text =
            std::string("the ") + type.glsl + " input '" + field.name + "' of " + program.label;
        // Each input must be a single element, so an array input of any length other than 1 is
        // refused.
        if (input.array_size != 1) {
            RefuseField(what, field,
                        "cannot feed " + input_text + ", an array of " + std::to_string(input.array_size) +
                            ": array inputs are not supported; use one input per element");
        }
        const std::string kind = KindMismatch(type, field);
        if (!kind.empty()) RefuseField(what, field, "cannot feed " + input_text + ": " + kind);
        if (!ShapeFits(type, field.shape)) {
            RefuseField(what, field, "cannot feed " + input_text + ", which takes " + ExpectedShape(type));
        }
        const auto first = static_cast<GLuint>(input.location);
        // Widened to 64 bits so the sum cannot wrap. A matrix takes one location per column:
        // starting at 14 with 4 columns uses 14 .. 17, which is refused when max_attribs is 16.
        if (std::uint64_t{first} + type.columns > max_attribs) {
            RefuseField(what, field,
                        "feeds " + input_text + " at locations " + std::to_string(first) + " .. " +
                            std::to_string(first + type.columns - 1) + ", past GL_MAX_VERTEX_ATTRIBS (" +
                            std::to_string(max_attribs) + ")");
        }
        // Columns sit back to back in the record. With 4-byte components, 3 rows make 12-byte
        // columns at offset, offset + 12 and offset + 24.
        const std::uint64_t column_bytes = std::uint64_t{type.rows} * ScalarBytes(field.component);
        for (unsigned int column = 0; column < type.columns; ++column) {
            // One set collects the locations of all fields. Two fields naming the same input, or a
            // matrix whose columns reach into a location already taken, are refused.
            if (!taken.insert(first + column).second) {
                RefuseField(what, field,
                            "would share attribute location " + std::to_string(first + column) + " with another field");
            }
            // One pointer is made per column. The integer flag is set for every kind but FLOAT,
            // and the GL component type comes from the field's scalar type, not from the input's
            // type.
            pointers.push_back({first + column, static_cast<GLint>(type.rows), GLComponentType(field.component),
                                type.kind != eAttributeKind::FLOAT, field.normalized,
                                field.offset + column * column_bytes, column_bytes});
        }
    }
    return pointers;
}

}  // namespace renderer

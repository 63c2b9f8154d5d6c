// Program's typed uniform writes and reads: every GLSL value type through
// one dispatch on the type's kind and shape (renderer/gl/uniform_type.hpp).

#include <stdexcept>
#include <string>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "renderer/gl/program.hpp"

namespace renderer {

namespace {

// glProgramUniform* (4.1) where the context has it, else glUniform* with the
// program bound for the moment: both forms of each call, picked by shape.
struct Writer {
    // Used only when direct is true; otherwise the program must be the bound one.
    GLuint program;
    bool direct;
    // count is the number of array elements written at and after this location.
    GLint location;
    GLsizei count;

    template <typename T, typename ProgramCall, typename Call>
    void Vector(int components, T const* values, ProgramCall const (&program_calls)[4], Call const (&calls)[4]) const {
        // Components must be 1 to 4: a vec3 gives index 2, the 3fv entry.
        const auto index = static_cast<std::size_t>(components - 1);
        if (direct) {
            program_calls[index](program, location, count, values);
        } else {
            calls[index](location, count, values);
        }
    }

    template <typename T, typename ProgramCall, typename Call>
    void Matrix(UniformType const& type, T const* values, ProgramCall const (&program_calls)[3][3],
                Call const (&calls)[3][3]) const {
        // Tables are indexed [columns - 2][rows - 2]; a mat2x3, with 2 columns and 3 rows, picks
        // [0][1], the Matrix2x3 entry.
        const auto column = static_cast<std::size_t>(type.columns - 2);
        const auto row = static_cast<std::size_t>(type.rows - 2);
        // Rows come as NumPy writes them: GL transposes.
        if (direct) {
            // GL_TRUE makes GL read the row-major input as the transpose of its column-major
            // layout.
            program_calls[column][row](program, location, count, GL_TRUE, values);
        } else {
            calls[column][row](location, count, GL_TRUE, values);
        }
    }
};

void WriteFloats(Writer const& writer, UniformType const& type, float const* values) {
    // The per-object matrix goes straight to its call.
    if (writer.direct && type.columns == 4 && type.rows == 4) {
        glProgramUniformMatrix4fv(writer.program, writer.location, writer.count, GL_TRUE, values);
        return;
    }
    if (type.IsMatrix()) {
        // Every float matrix entry point shares one signature, so one pointer type holds the whole
        // table.
        PFNGLPROGRAMUNIFORMMATRIX2FVPROC const program_calls[3][3] = {
            {glProgramUniformMatrix2fv, glProgramUniformMatrix2x3fv, glProgramUniformMatrix2x4fv},
            {glProgramUniformMatrix3x2fv, glProgramUniformMatrix3fv, glProgramUniformMatrix3x4fv},
            {glProgramUniformMatrix4x2fv, glProgramUniformMatrix4x3fv, glProgramUniformMatrix4fv}};
        PFNGLUNIFORMMATRIX2FVPROC const calls[3][3] = {
            {glUniformMatrix2fv, glUniformMatrix2x3fv, glUniformMatrix2x4fv},
            {glUniformMatrix3x2fv, glUniformMatrix3fv, glUniformMatrix3x4fv},
            {glUniformMatrix4x2fv, glUniformMatrix4x3fv, glUniformMatrix4fv}};
        writer.Matrix(type, values, program_calls, calls);
        return;
    }
    PFNGLPROGRAMUNIFORM1FVPROC const program_calls[4] = {glProgramUniform1fv, glProgramUniform2fv, glProgramUniform3fv,
                                                         glProgramUniform4fv};
    PFNGLUNIFORM1FVPROC const calls[4] = {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv};
    writer.Vector(type.rows, values, program_calls, calls);
}

void WriteDoubles(Writer const& writer, UniformType const& type, double const* values) {
    if (type.IsMatrix()) {
        PFNGLPROGRAMUNIFORMMATRIX2DVPROC const program_calls[3][3] = {
            {glProgramUniformMatrix2dv, glProgramUniformMatrix2x3dv, glProgramUniformMatrix2x4dv},
            {glProgramUniformMatrix3x2dv, glProgramUniformMatrix3dv, glProgramUniformMatrix3x4dv},
            {glProgramUniformMatrix4x2dv, glProgramUniformMatrix4x3dv, glProgramUniformMatrix4dv}};
        PFNGLUNIFORMMATRIX2DVPROC const calls[3][3] = {
            {glUniformMatrix2dv, glUniformMatrix2x3dv, glUniformMatrix2x4dv},
            {glUniformMatrix3x2dv, glUniformMatrix3dv, glUniformMatrix3x4dv},
            {glUniformMatrix4x2dv, glUniformMatrix4x3dv, glUniformMatrix4dv}};
        writer.Matrix(type, values, program_calls, calls);
        return;
    }
    PFNGLPROGRAMUNIFORM1DVPROC const program_calls[4] = {glProgramUniform1dv, glProgramUniform2dv, glProgramUniform3dv,
                                                         glProgramUniform4dv};
    PFNGLUNIFORM1DVPROC const calls[4] = {glUniform1dv, glUniform2dv, glUniform3dv, glUniform4dv};
    writer.Vector(type.rows, values, program_calls, calls);
}

void WriteInts(Writer const& writer, UniformType const& type, GLint const* values) {
    PFNGLPROGRAMUNIFORM1IVPROC const program_calls[4] = {glProgramUniform1iv, glProgramUniform2iv, glProgramUniform3iv,
                                                         glProgramUniform4iv};
    PFNGLUNIFORM1IVPROC const calls[4] = {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv};
    writer.Vector(type.rows, values, program_calls, calls);
}

void WriteUints(Writer const& writer, UniformType const& type, GLuint const* values) {
    PFNGLPROGRAMUNIFORM1UIVPROC const program_calls[4] = {glProgramUniform1uiv, glProgramUniform2uiv,
                                                          glProgramUniform3uiv, glProgramUniform4uiv};
    PFNGLUNIFORM1UIVPROC const calls[4] = {glUniform1uiv, glUniform2uiv, glUniform3uiv, glUniform4uiv};
    writer.Vector(type.rows, values, program_calls, calls);
}

// Bool, sampler and image values are written as ints, sampler and image values being unit numbers;
// OPAQUE types throw.
void Write(Writer const& writer, UniformType const& type, void const* values) {
    switch (type.kind) {
        case eUniformKind::FLOAT:
            return WriteFloats(writer, type, static_cast<float const*>(values));
        case eUniformKind::DOUBLE:
            return WriteDoubles(writer, type, static_cast<double const*>(values));
        case eUniformKind::INT:
        case eUniformKind::BOOL:
        case eUniformKind::SAMPLER:
        case eUniformKind::IMAGE:
            return WriteInts(writer, type, static_cast<GLint const*>(values));
        case eUniformKind::UINT:
            return WriteUints(writer, type, static_cast<GLuint const*>(values));
        case eUniformKind::OPAQUE:
            break;
    }
    throw std::invalid_argument(std::string("a uniform of GLSL type ") + type.glsl + " takes no value");
}

// GL ignores a unit past its limit with an error nobody reads.
void CheckUnits(std::string const& label, UniformType const& type, GLint const* units, int count) {
    // Only sampler and image kinds carry unit numbers; every other kind passes unchecked.
    if (type.kind != eUniformKind::SAMPLER && type.kind != eUniformKind::IMAGE) return;
    const bool image = type.kind == eUniformKind::IMAGE;
    GLint limit = 0;
    glGetIntegerv(image ? GL_MAX_IMAGE_UNITS : GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &limit);
    // With a limit of 32, units 0 to 31 pass, while 32 or -1 throws before anything is written.
    for (int i = 0; i < count; ++i) {
        if (units[i] < 0 || units[i] >= limit) {
            throw std::invalid_argument(label + ": a " + type.glsl + " takes " + (image ? "an image" : "a texture") +
                                        " unit 0 .. " + std::to_string(limit - 1) + " (this context's limit), got " +
                                        std::to_string(units[i]));
        }
    }
}

}  // namespace

void Program::WriteUniform(UniformSlot const& slot, void const* values, int count) {
    GLContext const& context = m_opengl_id.RequireUsable(m_label);
    // A location below zero or a count of zero or less returns silently, after the context check
    // has passed.
    if (slot.location < 0 || slot.type == nullptr || count <= 0) return;
    // The pointer is read as GLint only for samplers and images; CheckUnits returns before reading
    // anything for other kinds.
    CheckUnits(m_label, *slot.type, static_cast<GLint const*>(values), count);
    const GLuint program = m_opengl_id.get();
    const bool direct = context.Capabilities().program_uniform;
    const Writer writer{program, direct, slot.location, static_cast<GLsizei>(count)};
    if (direct) {
        Write(writer, *slot.type, values);
        return;
    }
    // Without glProgramUniform the glUniform calls act on the bound program, so this program is
    // bound for the write.
    ScopedProgramBinding binding(program);
    Write(writer, *slot.type, values);
}

// glGetUniform* take the program directly, so nothing is bound. `out` must hold the whole value at
// `location`, e.g. 16 floats for a mat4; bools and units come back as ints.
void Program::ReadUniform(int location, UniformType const& type, void* out) const {
    m_opengl_id.RequireUsable(m_label);
    const GLuint program = m_opengl_id.get();
    switch (type.kind) {
        case eUniformKind::FLOAT:
            return glGetUniformfv(program, location, static_cast<GLfloat*>(out));
        case eUniformKind::DOUBLE:
            return glGetUniformdv(program, location, static_cast<GLdouble*>(out));
        case eUniformKind::UINT:
            return glGetUniformuiv(program, location, static_cast<GLuint*>(out));
        case eUniformKind::INT:
        case eUniformKind::BOOL:
        case eUniformKind::SAMPLER:
        case eUniformKind::IMAGE:
            return glGetUniformiv(program, location, static_cast<GLint*>(out));
        case eUniformKind::OPAQUE:
            break;
    }
    throw std::invalid_argument(m_label + ": a uniform of GLSL type " + type.glsl + " has no value to read");
}

}  // namespace renderer

/*
 * Compiles one shader stage from source text. The constructor checks the name and the source, maps
 * the stage enum to its GL constant and creates a GL shader name whose deleter frees it. It then
 * uploads and compiles the source. A failed compile does not throw: it leaves m_compiled false,
 * keeps the info log and logs an error, so callers must check the compiled state themselves.
 */
#include "renderer/gl/shader.hpp"

#include <stdexcept>
#include <string>

#include "gl/detail/gl_info_log.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/text_argument.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

GLenum GLShaderStage(eShaderType type, std::string const& shader_name) {
    switch (type) {
        case eShaderType::VERTEX:
            return GL_VERTEX_SHADER;
        case eShaderType::FRAGMENT:
            return GL_FRAGMENT_SHADER;
        case eShaderType::GEOMETRY:
            return GL_GEOMETRY_SHADER;
        case eShaderType::COMPUTE:
            return GL_COMPUTE_SHADER;
        case eShaderType::TESSELLATION_CONTROL:
            return GL_TESS_CONTROL_SHADER;
        case eShaderType::TESSELLATION_EVALUATION:
            return GL_TESS_EVALUATION_SHADER;
    }
    // Reached only for values outside the listed enumerators, such as an integer cast to
    // eShaderType.
    throw std::invalid_argument("Shader '" + shader_name + "': unknown shader type " + ToString(type));
}

void DeleteShader(unsigned int name) { glDeleteShader(name); }

GLName CreateShaderName(std::string const& shader_name, eShaderType type) {
    const GLenum stage = GLShaderStage(type, shader_name);
    // The stage is mapped first, so an unknown type throws invalid_argument even when no context
    // is current.
    GLContext::RequireCurrent();
    const GLuint name = glCreateShader(stage);
    if (name == 0) {
        // The pending error is drained so that it does not surface in a later, unrelated error
        // check.
        glGetError();  // the INVALID_ENUM of an unsupported stage; reported below instead
        throw std::runtime_error("Shader '" + shader_name + "': OpenGL could not create a " + ToString(type) +
                                 " shader (the current context does not support that stage)");
    }
    return GLName(name, &DeleteShader);
}

}  // namespace

// The source message reads m_name, so m_name must stay declared ahead of m_source in the class.
Shader::Shader(char const* name, eShaderType const& type, char const* source)
    : m_name(RequireText(name, "Shader name")),
      m_type(type),
      m_source(RequireText(source, "Shader '" + m_name + "' source")),
      m_opengl_id(CreateShaderName(m_name, type)) {
    const GLuint shader = m_opengl_id.get();
    const char* text = m_source.c_str();
    // A null length array tells GL that the single string ends at its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    m_compiled = status == GL_TRUE;
    // The log is kept after a successful compile too, where it may still hold warnings.
    m_info_log = ShaderInfoLog(shader);
    if (!m_compiled) {
        utils::Logger::GetInstance().area_logger("gl")->error("Shader '{}' ({}) failed to compile:\n{}", m_name,
                                                              ToString(m_type), m_info_log);
    }
}

}  // namespace renderer

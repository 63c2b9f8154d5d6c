#pragma once

// The info logs of shaders and programs, read the same way: GL reports the
// length with the terminating NUL, and drivers end the text with newlines.

#include <string>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

// The log of `object` read through the parameter query and log reader of its
// kind, without the trailing newlines and spaces; empty when there is none.
inline std::string ReadInfoLog(GLuint object, PFNGLGETSHADERIVPROC get_parameter, PFNGLGETSHADERINFOLOGPROC get_log) {
    GLint length = 0;
    get_parameter(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    get_log(object, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

inline std::string ShaderInfoLog(GLuint shader) { return ReadInfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

inline std::string ProgramInfoLog(GLuint program) { return ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog); }

}  // namespace renderer

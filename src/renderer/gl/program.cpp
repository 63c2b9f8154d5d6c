#include "renderer/gl/program.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gl/detail/gl_info_log.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/text_argument.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

void DeleteProgram(unsigned int name) { glDeleteProgram(name); }

// Checks every argument before any GL work, so a null one costs nothing.
std::string CheckedProgramName(char const* name, char const* vertex_source, char const* fragment_source) {
    std::string checked = RequireText(name, "Program name");
    RequireText(vertex_source, "Program '" + checked + "' vertex source");
    RequireText(fragment_source, "Program '" + checked + "' fragment source");
    return checked;
}

GLName CreateProgramName(std::string const& program_name) {
    GLContext::RequireCurrent();
    const GLuint name = glCreateProgram();
    if (name == 0) {
        throw std::runtime_error("Program '" + program_name + "': OpenGL could not create a program object");
    }
    return GLName(name, &DeleteProgram);
}

// glProgramUniform* (OpenGL 4.1) writes into a program without binding it. Asked
// of the program's own context: glad's version flags describe the last one loaded.
bool CanWriteUnboundProgram(GLName const& program) {
    auto context = program.Context();
    return context && context->Capabilities().program_uniform;
}

// The first lines of a failed program's compiler and linker log, for an
// exception: the user sees the cause where the failure shows, not only on
// stderr (where the whole log still goes).
std::string LogExcerpt(std::string const& log) {
    constexpr std::size_t kMaxLines = 8;
    constexpr std::size_t kMaxChars = 1000;
    if (log.empty()) return "the driver gave no compiler or linker log";
    std::string excerpt;
    std::size_t lines = 0, start = 0;
    while (start < log.size() && lines < kMaxLines) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        if (end > start) {
            excerpt += (lines > 0 ? "\n" : "") + log.substr(start, end - start);
            ++lines;
        }
        start = end + 1;
    }
    if (excerpt.size() > kMaxChars) {
        excerpt = excerpt.substr(0, kMaxChars) + " ...";
    } else if (start < log.size()) {
        excerpt += "\n...";
    }
    return excerpt;
}

}  // namespace

Program::Program(char const* name, char const* vertex_source, char const* fragment_source)
    : m_name(CheckedProgramName(name, vertex_source, fragment_source)),
      m_opengl_id(CreateProgramName(m_name)),
      m_shaders{std::make_shared<Shader const>((m_name + ".vertex").c_str(), eShaderType::VERTEX, vertex_source),
                std::make_shared<Shader const>((m_name + ".fragment").c_str(), eShaderType::FRAGMENT, fragment_source)},
      m_label("Program '" + m_name + "'") {
    Link({}, true);
}

Program::Program(std::string name, std::vector<std::shared_ptr<Shader const>> shaders,
                 std::vector<std::string> const& varyings, bool interleaved_varyings)
    : m_name(std::move(name)),
      m_opengl_id(CreateProgramName(m_name)),
      m_shaders(std::move(shaders)),
      m_label("Program '" + m_name + "'") {
    Link(varyings, interleaved_varyings);
}

void Program::Link(std::vector<std::string> const& varyings, bool interleaved_varyings) {
    const GLuint program = m_opengl_id.get();
    for (auto const& shader : m_shaders) {
        glAttachShader(program, shader->GetOpenGLId());
        ++m_num_shaders;
    }
    auto& log = *utils::Logger::GetInstance().area_logger("gl");
    for (auto const& shader : m_shaders) {
        if (!shader->IsCompiled()) {
            log.error("Program '{}' was not linked: its {} shader did not compile", m_name,
                      ToString(shader->GetType()));
            return;
        }
    }
    if (!varyings.empty()) {
        std::vector<char const*> names;
        for (auto const& varying : varyings) names.push_back(varying.c_str());
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(),
                                    interleaved_varyings ? GL_INTERLEAVED_ATTRIBS : GL_SEPARATE_ATTRIBS);
    }
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    m_linked = status == GL_TRUE;
    m_link_log = ProgramInfoLog(program);
    if (!m_linked) {
        log.error("Program '{}' failed to link:\n{}", m_name, m_link_log);
        return;
    }
    CacheActiveUniforms();
}

bool Program::HasStage(eShaderType type) const {
    for (auto const& shader : m_shaders) {
        if (shader->GetType() == type) return true;
    }
    return false;
}

int Program::GetAttributeLocation(char const* name) const {
    m_opengl_id.RequireUsable(m_label);
    if (!m_linked) {
        throw std::runtime_error(m_label + " did not link, so it has no attributes to look up:\n" +
                                 LogExcerpt(GetInfoLog()));
    }
    return glGetAttribLocation(m_opengl_id.get(), name);
}

Program::ActiveAttribute Program::FindActiveAttribute(std::string const& name) const {
    ActiveAttribute found;
    found.location = GetAttributeLocation(name.c_str());
    if (found.location < 0) return found;
    GLint count = 0, longest = 0;
    glGetProgramiv(m_opengl_id.get(), GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(m_opengl_id.get(), GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    std::string text(static_cast<std::size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(m_opengl_id.get(), static_cast<GLuint>(i), longest, &length, &size, &type, text.data());
        // An array input is reported as "name[0]".
        const std::string_view reported(text.data(), static_cast<std::size_t>(length));
        if (reported != name && reported != name + "[0]") continue;
        found.type = type;
        found.array_size = size;
        return found;
    }
    return found;
}

std::string Program::GetInfoLog() const {
    std::string text;
    for (auto const& shader : m_shaders) {
        if (shader->GetInfoLog().empty()) continue;
        text += ToString(shader->GetType()) + " shader:\n" + shader->GetInfoLog() + "\n";
    }
    if (!m_link_log.empty()) text += "link:\n" + m_link_log + "\n";
    return text;
}

void Program::Bind() const {
    m_opengl_id.RequireUsable(m_label);
    if (!m_linked) {
        throw std::runtime_error(m_label + " cannot be bound: it did not link:\n" + LogExcerpt(GetInfoLog()));
    }
    glUseProgram(m_opengl_id.get());
}

void Program::Unbind() const {
    m_opengl_id.RequireUsable(m_label);
    glUseProgram(0);
}

int Program::UniformLocation(char const* name, char const* setter) {
    if (name == nullptr) {
        throw std::invalid_argument(m_label + ": the uniform name given to " + setter + " must not be null (None)");
    }
    m_opengl_id.RequireUsable(m_label);
    if (!m_linked) return -1;
    m_lookup_key.assign(name);
    const auto found = m_uniform_locations.find(m_lookup_key);
    if (found != m_uniform_locations.end()) return found->second;
    const GLint location = glGetUniformLocation(m_opengl_id.get(), name);
    RememberOtherName(location);
    return location;
}

void Program::CacheActiveUniforms() {
    const GLuint program = m_opengl_id.get();
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::string name(static_cast<std::size_t>(longest > 0 ? longest : 1), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint array_size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &array_size,
                           &type, name.data());
        const std::string active = name.substr(0, static_cast<std::size_t>(length));
        const GLint location = glGetUniformLocation(program, active.c_str());
        m_uniform_locations.emplace(active, location);
        // An array is listed as "a[0]"; "a" names the same location.
        constexpr std::string_view kFirstElement = "[0]";
        if (active.size() > kFirstElement.size() &&
            active.compare(active.size() - kFirstElement.size(), kFirstElement.size(), kFirstElement) == 0) {
            m_uniform_locations.emplace(active.substr(0, active.size() - kFirstElement.size()), location);
        }
    }
}

// Names outside the active list (unknown names, further array elements) are
// kept in a ring of kOtherNamesKept: asking for endless new names costs a GL
// query each, never memory.
void Program::RememberOtherName(int location) {
    if (m_other_names.size() < kOtherNamesKept) {
        m_other_names.push_back(m_lookup_key);
    } else {
        std::string& oldest = m_other_names[m_next_other];
        m_uniform_locations.erase(oldest);
        oldest = m_lookup_key;
        m_next_other = (m_next_other + 1) % kOtherNamesKept;
    }
    m_uniform_locations.emplace(m_lookup_key, location);
}

// `write(program, location)` calls glProgramUniform*; `upload(location)` is the
// glUniform* form of the same write, used where the former is missing.
template <typename Write, typename Upload>
void Program::SetUniform(char const* name, char const* setter, Write const& write, Upload const& upload) {
    const int location = UniformLocation(name, setter);
    if (location < 0) return;
    const GLuint program = m_opengl_id.get();
    if (CanWriteUnboundProgram(m_opengl_id)) {
        write(program, location);
        return;
    }
    ScopedProgramBinding binding(program);
    upload(location);
}

void Program::SetInt(char const* name, int value) {
    SetUniform(
        name, "SetInt", [&](GLuint program, GLint location) { glProgramUniform1i(program, location, value); },
        [&](GLint location) { glUniform1i(location, value); });
}

void Program::SetFloat(char const* name, float value) {
    SetUniform(
        name, "SetFloat", [&](GLuint program, GLint location) { glProgramUniform1f(program, location, value); },
        [&](GLint location) { glUniform1f(location, value); });
}

void Program::SetVec2(char const* name, math::Vector2<float> const& value) {
    SetUniform(
        name, "SetVec2",
        [&](GLuint program, GLint location) { glProgramUniform2fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform2fv(location, 1, value.data()); });
}

void Program::SetVec3(char const* name, math::Vector3<float> const& value) {
    SetUniform(
        name, "SetVec3",
        [&](GLuint program, GLint location) { glProgramUniform3fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform3fv(location, 1, value.data()); });
}

void Program::SetVec4(char const* name, math::Vector4<float> const& value) {
    SetUniform(
        name, "SetVec4",
        [&](GLuint program, GLint location) { glProgramUniform4fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform4fv(location, 1, value.data()); });
}

void Program::SetMat4(char const* name, math::Matrix4<float> const& value) {
    SetUniform(
        name, "SetMat4",
        [&](GLuint program, GLint location) { glProgramUniformMatrix4fv(program, location, 1, GL_FALSE, value.data); },
        [&](GLint location) { glUniformMatrix4fv(location, 1, GL_FALSE, value.data); });
}

}  // namespace renderer

/*
 * Builds and links an OpenGL program from shaders, caches uniform names with their locations and
 * types, registers its samplers, and writes uniforms after a type check. Both constructors check
 * the inputs and create the program name before calling Link. Link attaches the shaders, stops if
 * any of them did not compile, sets any transform feedback varyings, links, and on success fills
 * the uniform cache and the sampler registry. Every uniform lookup goes through
 * m_uniform_locations: active uniforms are added at link time, and other names are added on demand
 * into a bounded ring. Setters go through SetUniform, which checks the GLSL type and writes with
 * glProgramUniform* when available, otherwise with the program bound for the call.
 */
#include "renderer/gl/program.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gl/detail/gl_info_log.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"
#include "gl/detail/program_inputs.hpp"
#include "gl/detail/sampler_use.hpp"
#include "gl/detail/text_argument.hpp"
#include "utils/logger.hpp"

namespace renderer {

namespace {

void DeleteProgram(unsigned int name) {
    // The deleter that GLName runs; it notes the deletion after the GL call.
    glDeleteProgram(name);
    NoteProgramDeleted(name);
}

// Checks every argument before any GL work, so a null one costs nothing.
std::string CheckedProgramName(char const* name, char const* vertex_source, char const* fragment_source) {
    // Only the checked name is kept; the two source checks exist for their throws.
    std::string checked = RequireText(name, "Program name");
    RequireText(vertex_source, "Program '" + checked + "' vertex source");
    RequireText(fragment_source, "Program '" + checked + "' fragment source");
    return checked;
}

GLName CreateProgramName(std::string const& program_name) {
    // A current context is required before glCreateProgram, which returns 0 on failure.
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
    // A context that is gone answers false, so SetUniform falls back to binding the program.
    return context && context->Capabilities().program_uniform;
}

// The first lines of a failed program's compiler and linker log, for an
// exception: the user sees the cause where the failure shows, not only on
// stderr (where the whole log still goes).
std::string LogExcerpt(std::string const& log) {
    // Blank lines are skipped and not counted. For example, a log of 10 non-empty lines gives the
    // first 8 plus "\n...". An excerpt over 1000 characters is cut off and ends in " ..." instead.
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

// Members initialize in order: the arguments are checked first, then the program is created, then
// the shaders are made under the names "<name>.vertex" and "<name>.fragment". A null argument
// therefore throws before any GL work.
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
        // Shaders are attached before the compile check, so a program that stops at that check
        // still has its shaders attached.
        glAttachShader(program, shader->GetOpenGLId());
        ++m_num_shaders;
    }
    auto& log = *utils::Logger::GetInstance().area_logger("gl");
    for (auto const& shader : m_shaders) {
        // A compile or link failure is logged rather than thrown, and leaves the program unlinked.
        // Bind and GetAttributeLocation then throw with an excerpt of the log.
        if (!shader->IsCompiled()) {
            log.error("Program '{}' was not linked: its {} shader did not compile", m_name,
                      ToString(shader->GetType()));
            return;
        }
    }
    // Varyings take effect only at link time, so they must be set before glLinkProgram. The char
    // pointers point into varyings, which stays alive for the call.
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
    // The log is kept even after a successful link, so GetInfoLog also shows warnings.
    m_link_log = ProgramInfoLog(program);
    if (!m_linked) {
        log.error("Program '{}' failed to link:\n{}", m_name, m_link_log);
        return;
    }
    // The uniform cache and the sampler registry are filled only for a linked program.
    CacheActiveUniforms();
    RegisterSamplers();
}

// Unregisters with the context pointer saved at registration, not with the name's current context.
Program::~Program() { sampler_use::Unregister(m_sampler_context, m_opengl_id.get(), m_samplers); }

void Program::RegisterSamplers() {
    std::vector<SamplerUse> samplers;
    for (auto const& uniform : m_active_uniforms) {
        if (uniform.type->kind != eUniformKind::SAMPLER || uniform.type->texture_target == 0) continue;
        // Each array element gets its own entry with its own location; for example, "shadows" with
        // 3 elements registers shadows[0], shadows[1] and shadows[2]. Samplers with texture target
        // 0 are skipped.
        for (int i = 0; i < uniform.array_size; ++i) {
            const std::string name = uniform.is_array ? uniform.name + "[" + std::to_string(i) + "]" : uniform.name;
            samplers.push_back({name, glGetUniformLocation(m_opengl_id.get(), name.c_str()),
                                uniform.type->texture_target, uniform.type->glsl, uniform.type->shadow});
        }
    }
    m_sampler_context = m_opengl_id.Context().get();
    m_samplers = sampler_use::Register(m_sampler_context, m_opengl_id.get(), m_label, std::move(samplers));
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
    // A negative location means no active attribute, so found is returned without a type or size.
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
        // The reported name is matched in both forms, so "pos" also finds an array input reported
        // as "pos[0]".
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
        // Shader logs come in stage order, followed by the link log; empty logs are left out, so a
        // clean program gives an empty string.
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

Program::UniformSlot const* Program::UniformLocation(char const* name, char const* setter) {
    // A null name throws even when the program is unlinked; an unlinked program returns null, so
    // the setters do nothing.
    if (name == nullptr) {
        throw std::invalid_argument(m_label + ": the uniform name given to " + setter + " must not be null (None)");
    }
    m_opengl_id.RequireUsable(m_label);
    if (!m_linked) return nullptr;
    // m_lookup_key must hold the name before RememberOtherName and DescribeElement run, since both
    // read it.
    m_lookup_key.assign(name);
    const auto found = m_uniform_locations.find(m_lookup_key);
    const UniformSlot& slot = found != m_uniform_locations.end()
                                  ? found->second
                                  : RememberOtherName(DescribeElement(glGetUniformLocation(m_opengl_id.get(), name)));
    // A negative location, meaning an unknown name or a uniform block member, gives null. The miss
    // itself stays cached, so repeating the name costs no GL query.
    return slot.location < 0 ? nullptr : &slot;
}

// A cached name needs no GL, so the context is checked only for a new name:
// the write that follows a lookup checks it anyway.
Program::UniformSlot Program::FindUniform(char const* name) {
    // This fast path skips RequireUsable; a cached miss returns an empty slot.
    if (name != nullptr && m_linked) {
        m_lookup_key.assign(name);
        const auto found = m_uniform_locations.find(m_lookup_key);
        if (found != m_uniform_locations.end()) return found->second.location < 0 ? UniformSlot{} : found->second;
    }
    UniformSlot const* slot = UniformLocation(name, "a uniform lookup");
    return slot != nullptr ? *slot : UniformSlot{};
}

void Program::CacheActiveUniforms() {
    const GLuint program = m_opengl_id.get();
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The name buffer holds at least one character, so data() is writable even when GL reports a
    // length of 0.
    std::string name(static_cast<std::size_t>(longest > 0 ? longest : 1), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint array_size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &array_size,
                           &type, name.data());
        std::string active = name.substr(0, static_cast<std::size_t>(length));
        const GLint location = glGetUniformLocation(program, active.c_str());
        // Members of uniform blocks have no location (buffers hold them): known, never listed.
        if (location < 0) {
            m_uniform_locations.emplace(active, UniformSlot{});
            continue;
        }
        // An array is listed as "a[0]"; "a" names the same location.
        constexpr std::string_view kFirstElement = "[0]";
        const bool is_array =
            active.size() > kFirstElement.size() &&
            active.compare(active.size() - kFirstElement.size(), kFirstElement.size(), kFirstElement) == 0;
        // For example, "lights[0]" with 4 elements is stored under both "lights[0]" and "lights",
        // with the same location and 4 elements, and is listed once as "lights".
        const UniformSlot slot{location, &FindUniformType(type), std::max(array_size, 1), is_array};
        m_uniform_locations.emplace(active, slot);
        if (is_array) {
            active.resize(active.size() - kFirstElement.size());
            m_uniform_locations.emplace(active, slot);
        }
        m_active_uniforms.push_back({std::move(active), location, slot.type, slot.elements, is_array});
    }
}

// Names outside the active list (unknown names, further array elements) are
// kept in a ring of kOtherNamesKept: asking for endless new names costs a GL
// query each, never memory.
Program::UniformSlot const& Program::RememberOtherName(UniformSlot const& slot) {
    // Until the ring is full, names are appended. After that, each new name overwrites the oldest,
    // erases that name's cached slot and advances the cursor; with N kept names, the (N+1)th new
    // name evicts the first.
    if (m_other_names.size() < kOtherNamesKept) {
        m_other_names.push_back(m_lookup_key);
    } else {
        std::string& oldest = m_other_names[m_next_other];
        m_uniform_locations.erase(oldest);
        oldest = m_lookup_key;
        m_next_other = (m_next_other + 1) % kOtherNamesKept;
    }
    return m_uniform_locations.insert_or_assign(m_lookup_key, slot).first->second;
}

Program::UniformSlot Program::DescribeElement(int location) const {
    // For example, "a[2]" where "a" has 4 elements takes a's type, gets 2 remaining elements and
    // is marked as an array.
    UniformSlot slot{location, nullptr, 1, false};
    std::string const& key = m_lookup_key;
    const std::size_t open = key.rfind('[');
    if (location < 0 || key.empty() || key.back() != ']' || open == std::string::npos) return slot;
    long index = 0;
    for (std::size_t i = open + 1; i + 1 < key.size(); ++i) {
        // A non-digit, or an index that could overflow on the next digit, leaves the slot plain.
        if (key[i] < '0' || key[i] > '9' || index > INT_MAX / 10) return slot;
        index = index * 10 + (key[i] - '0');
    }
    const auto base = m_uniform_locations.find(key.substr(0, open));
    // "a[]", an unknown base name, or an index at or past the base's element count also leaves a
    // plain slot with no type, which the IsOneOf check accepts.
    if (open + 2 >= key.size() || base == m_uniform_locations.end() || index >= base->second.elements) return slot;
    slot.type = base->second.type;
    slot.elements = base->second.elements - static_cast<int>(index);
    slot.array = true;
    return slot;
}

int Program::ElementLocation(ActiveUniform const& uniform, int index) const {
    m_opengl_id.RequireUsable(m_label);
    // Element 0 and non-array uniforms reuse the cached location; any other element is looked up
    // by name in GL.
    if (index == 0 || !uniform.is_array) return uniform.location;
    const std::string element = uniform.name + "[" + std::to_string(index) + "]";
    return glGetUniformLocation(m_opengl_id.get(), element.c_str());
}

namespace {

// Which setter may write which GLSL type: GL takes the i and f forms for bool
// as well, and the int form for samplers and images.
bool IsOneOf(UniformType const* type, std::initializer_list<eUniformKind> kinds, int components, int columns = 1) {
    if (type == nullptr) return true;  // an element GL located but the reflection does not describe
    // Components and columns must match exactly, so a vec3 uniform is refused by both SetVec2 and
    // SetFloat.
    if (type->Components() != components || type->columns != columns) return false;
    return std::find(kinds.begin(), kinds.end(), type->kind) != kinds.end();
}

char const* TypeName(UniformType const* type) { return type != nullptr ? type->glsl : "unknown"; }

}  // namespace

// `write(program, location)` calls glProgramUniform*; `upload(location)` is the
// glUniform* form of the same write, used where the former is missing.
template <typename Accepts, typename Write, typename Upload>
void Program::SetUniform(char const* name, char const* setter, Accepts const& accepts, Write const& write,
                         Upload const& upload) {
    UniformSlot const* slot = UniformLocation(name, setter);
    // A null slot, from an unknown name, a block member or an unlinked program, makes the setter
    // do nothing.
    if (slot == nullptr) return;
    // For example, SetInt on a vec3 uniform throws with the GLSL type named in the message.
    if (!accepts(slot->type)) {
        throw std::invalid_argument(m_label + ": " + setter + " cannot set uniform '" + name +
                                    "', whose GLSL type is " + TypeName(slot->type) +
                                    ": use renderer_draw.set_uniform, which takes every type");
    }
    const int location = slot->location;
    const GLuint program = m_opengl_id.get();
    // glProgramUniform* needs no binding. Otherwise ScopedProgramBinding wraps the glUniform*
    // call.
    if (CanWriteUnboundProgram(m_opengl_id)) {
        write(program, location);
        return;
    }
    ScopedProgramBinding binding(program);
    upload(location);
}

namespace {

using K = eUniformKind;

// Scalars only: int, bool, sampler or image.
bool TakesInt(UniformType const* type) { return IsOneOf(type, {K::INT, K::BOOL, K::SAMPLER, K::IMAGE}, 1); }
template <int N>
bool TakesFloats(UniformType const* type) {
    // Bool uniforms are accepted too, so SetVec2 may write a bvec2.
    return IsOneOf(type, {K::FLOAT, K::BOOL}, N);
}
// Only a float matrix with 16 components in 4 columns, that is a mat4.
bool TakesMat4(UniformType const* type) { return IsOneOf(type, {K::FLOAT}, 16, 4); }

}  // namespace

void Program::SetInt(char const* name, int value) {
    SetUniform(
        name, "SetInt", TakesInt, [&](GLuint program, GLint location) { glProgramUniform1i(program, location, value); },
        [&](GLint location) { glUniform1i(location, value); });
}

void Program::SetFloat(char const* name, float value) {
    SetUniform(
        name, "SetFloat", TakesFloats<1>,
        [&](GLuint program, GLint location) { glProgramUniform1f(program, location, value); },
        [&](GLint location) { glUniform1f(location, value); });
}

void Program::SetVec2(char const* name, math::Vector2<float> const& value) {
    SetUniform(
        name, "SetVec2", TakesFloats<2>,
        [&](GLuint program, GLint location) { glProgramUniform2fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform2fv(location, 1, value.data()); });
}

void Program::SetVec3(char const* name, math::Vector3<float> const& value) {
    SetUniform(
        name, "SetVec3", TakesFloats<3>,
        [&](GLuint program, GLint location) { glProgramUniform3fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform3fv(location, 1, value.data()); });
}

void Program::SetVec4(char const* name, math::Vector4<float> const& value) {
    SetUniform(
        name, "SetVec4", TakesFloats<4>,
        [&](GLuint program, GLint location) { glProgramUniform4fv(program, location, 1, value.data()); },
        [&](GLint location) { glUniform4fv(location, 1, value.data()); });
}

void Program::SetMat4(char const* name, math::Matrix4<float> const& value) {
    SetUniform(
        name, "SetMat4", TakesMat4,
        [&](GLuint program, GLint location) { glProgramUniformMatrix4fv(program, location, 1, GL_FALSE, value.data); },
        [&](GLint location) { glUniformMatrix4fv(location, 1, GL_FALSE, value.data); });
}

}  // namespace renderer

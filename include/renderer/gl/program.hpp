#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/matrix.hpp"
#include "math/vector.hpp"
#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/shader.hpp"

namespace renderer {

// A linked GL program made of a vertex and a fragment stage, both GLSL text.
// A failed compilation or link does not throw: `IsLinked()` is false and the
// GL info logs are logged at error level. Null strings throw
// std::invalid_argument.
//
// The uniform setters write into this program whichever program is bound at
// the time: with glProgramUniform* where the context has it (OpenGL 4.1),
// else by binding this program for the moment and restoring the binding. The
// active uniforms' locations are read once, at link time; other names are
// looked up in GL and the last 64 of them kept, so the cache stays bounded
// whatever names are asked for. An unknown uniform, or any uniform of a
// program that did not link, is ignored, as OpenGL ignores location -1. Matrices are uploaded in
// their column-major storage order.
class KORVANE_API Program {
public:
    Program(char const* name, char const* vertex_source, char const* fragment_source);
    // Links compiled shaders of any stages, capturing `varyings` for transform
    // feedback (interleaved into one buffer, or one buffer each). Checks
    // nothing itself: LinkProgram (program_linker.hpp) checks the stages.
    KORVANE_LOCAL Program(std::string name, std::vector<std::shared_ptr<Shader const>> shaders,
                          std::vector<std::string> const& varyings, bool interleaved_varyings);

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Makes the program current; throws std::runtime_error when it did not link.
    void Bind() const;
    void Unbind() const;

    void SetInt(char const* name, int value);
    void SetFloat(char const* name, float value);
    void SetVec2(char const* name, math::Vector2<float> const& value);
    void SetVec3(char const* name, math::Vector3<float> const& value);
    void SetVec4(char const* name, math::Vector4<float> const& value);
    void SetMat4(char const* name, math::Matrix4<float> const& value);

    std::string const& GetName() const { return m_name; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    bool IsLinked() const { return m_linked; }
    unsigned int GetNumShaders() const { return m_num_shaders; }
    KORVANE_LOCAL bool HasStage(eShaderType type) const;
    // Throws unless the program's context is current (see GLName::RequireUsable).
    void RequireUsable() const { m_opengl_id.RequireUsable(m_label); }
    std::shared_ptr<GLContext> Context() const { return m_opengl_id.Context(); }
    // "Program 'name'", as messages name it.
    std::string const& GetLabel() const { return m_label; }

    // The location of the active vertex attribute `name`, -1 for none. Throws
    // std::runtime_error when the program did not link or its context is not
    // usable.
    KORVANE_LOCAL int GetAttributeLocation(char const* name) const;

    // An active vertex input: its first location, its GL type (GL_FLOAT_MAT4,
    // ...) and its array length (1 for a plain input).
    struct ActiveAttribute {
        int location = -1;
        unsigned int type = 0;
        int array_size = 1;
    };
    // The active vertex input `name`, or location -1 when there is none.
    // Throws as GetAttributeLocation does.
    KORVANE_LOCAL ActiveAttribute FindActiveAttribute(std::string const& name) const;

    // The compile logs of its shaders (each after a line naming the stage) and
    // the link log, as the driver wrote them; empty when all were silent.
    std::string GetInfoLog() const;

private:
    // The location of `name` in this program, -1 for none. Throws when the
    // name is null or the program's context is not usable.
    KORVANE_LOCAL int UniformLocation(char const* name, char const* setter);

    template <typename Write, typename Upload>
    KORVANE_LOCAL void SetUniform(char const* name, char const* setter, Write const& write, Upload const& upload);

    // Attaches the shaders and links, when all compiled; logs a failure.
    KORVANE_LOCAL void Link(std::vector<std::string> const& varyings, bool interleaved_varyings);

    std::string m_name;
    GLName m_opengl_id;
    bool m_linked = false;
    std::vector<std::shared_ptr<Shader const>> m_shaders;
    unsigned int m_num_shaders = 0;
    std::string m_label;  // "Program 'name'", for messages
    std::string m_link_log;
    // The active uniforms' locations, filled at link time, and a bounded
    // number of other names asked for since.
    KORVANE_LOCAL void CacheActiveUniforms();
    KORVANE_LOCAL void RememberOtherName(int location);

    static constexpr std::size_t kOtherNamesKept = 64;

    std::unordered_map<std::string, int> m_uniform_locations;
    std::vector<std::string> m_other_names;  // a ring: the oldest is replaced
    std::size_t m_next_other = 0;
    std::string m_lookup_key;  // reused, so a lookup allocates nothing
};

}  // namespace renderer

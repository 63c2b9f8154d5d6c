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
#include "renderer/gl/uniform_type.hpp"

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
// their column-major storage order. Each cached name keeps its uniform's GLSL
// type too, so a setter of the wrong type (SetInt on a `uint`, SetVec3 on a
// `vec4`, which GL would refuse with an error nobody reads) throws
// std::invalid_argument naming the uniform and its type, without a GL query.
class KORVANE_API Program {
public:
    Program(char const* name, char const* vertex_source, char const* fragment_source);
    // Links compiled shaders of any stages, capturing `varyings` for transform
    // feedback (interleaved into one buffer, or one buffer each). Checks
    // nothing itself: LinkProgram (program_linker.hpp) checks the stages.
    KORVANE_LOCAL Program(std::string name, std::vector<std::shared_ptr<Shader const>> shaders,
                          std::vector<std::string> const& varyings, bool interleaved_varyings);

    ~Program();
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

    // One active uniform as the program's reflection lists it (an array by
    // its name without "[0]"), in GL's order.
    struct ActiveUniform {
        std::string name;
        int location = -1;
        UniformType const* type = nullptr;
        int array_size = 1;
        bool is_array = false;
    };
    // What a uniform name stands for: its location (-1 for none), its type
    // (null where GL gave a location the reflection does not describe) and
    // how many array elements a write from there may cover.
    struct UniformSlot {
        int location = -1;
        UniformType const* type = nullptr;
        int elements = 1;
        bool array = false;  // the name is an array's or one of its elements'
    };

    // Empty when the program did not link.
    std::vector<ActiveUniform> const& GetActiveUniforms() const { return m_active_uniforms; }
    // The uniform `name` ("u", "a", "a[2]", "s.field"), through the same
    // cache as the setters. Throws as the setters do for a null name, and
    // for an unusable program when the name is not cached yet (a write
    // checks the context in any case).
    UniformSlot FindUniform(char const* name);
    // Writes `count` elements from `slot.location` on: `values` holds
    // count x components values of the kind's C type (float, double, int32
    // for int, bool, sampler and image, uint32 for uint), matrices row by
    // row (GL transposes them). The caller has checked kind, shape and count;
    // sampler and image units are checked here against the context's limit
    // (std::invalid_argument).
    void WriteUniform(UniformSlot const& slot, void const* values, int count);
    // Reads one element at `location` into `out` (components values of the
    // kind's C type; matrices column by column, as GL stores them).
    void ReadUniform(int location, UniformType const& type, void* out) const;
    // The location of element `index` of the array uniform `uniform`.
    int ElementLocation(ActiveUniform const& uniform, int index) const;

    // The compile logs of its shaders (each after a line naming the stage) and
    // the link log, as the driver wrote them; empty when all were silent.
    std::string GetInfoLog() const;

private:
    // The location of `name` in this program, -1 for none. Throws when the
    // name is null or the program's context is not usable.
    KORVANE_LOCAL UniformSlot const* UniformLocation(char const* name, char const* setter);

    // `accepts(type)` says whether the setter's GL call fits the uniform.
    template <typename Accepts, typename Write, typename Upload>
    KORVANE_LOCAL void SetUniform(char const* name, char const* setter, Accepts const& accepts, Write const& write,
                                  Upload const& upload);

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
    // Records the floating-point samplers for the draws' depth-comparison check.
    KORVANE_LOCAL void RegisterSamplers();
    KORVANE_LOCAL UniformSlot const& RememberOtherName(UniformSlot const& slot);
    // The type and remaining elements of "a[i]" from the active array "a".
    KORVANE_LOCAL UniformSlot DescribeElement(int location) const;

    static constexpr std::size_t kOtherNamesKept = 64;

    std::vector<ActiveUniform> m_active_uniforms;
    // The record of this program's samplers for the draws' check, and the
    // context it was kept under (the program may outlive its context).
    GLContext const* m_sampler_context = nullptr;
    std::shared_ptr<void const> m_samplers;
    std::unordered_map<std::string, UniformSlot> m_uniform_locations;
    std::vector<std::string> m_other_names;  // a ring: the oldest is replaced
    std::size_t m_next_other = 0;
    std::string m_lookup_key;  // reused, so a lookup allocates nothing
};

}  // namespace renderer

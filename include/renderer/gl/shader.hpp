#pragma once

#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_name.hpp"

namespace renderer {

// One compiled shader stage. `source` is GLSL text. A failed compilation does
// not throw: `IsCompiled()` is false and the GL info log is logged at error
// level. A null name or source throws std::invalid_argument; there must be a
// current OpenGL context (std::runtime_error otherwise).
class KORVANE_API Shader {
public:
    Shader(char const* name, eShaderType const& type, char const* source);

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    Shader(Shader&&) noexcept = default;
    Shader& operator=(Shader&&) noexcept = default;

    std::string const& GetName() const { return m_name; }
    eShaderType GetType() const { return m_type; }
    std::string const& GetSource() const { return m_source; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }
    bool IsCompiled() const { return m_compiled; }
    // The driver's compile log (warnings too); empty when it wrote none.
    std::string const& GetInfoLog() const { return m_info_log; }
    // Throws unless the shader's context is current (see GLName::RequireUsable).
    void RequireUsable() const { m_opengl_id.RequireUsable("Shader '" + m_name + "'"); }

private:
    std::string m_name;
    eShaderType m_type;
    std::string m_source;
    GLName m_opengl_id;
    bool m_compiled = false;
    std::string m_info_log;
};

}  // namespace renderer

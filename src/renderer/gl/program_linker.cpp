/*
 * Validates a list of compiled shaders and builds a linked Program from them. LinkProgram checks
 * the stage set, the GL version each stage needs, each shader's usability and compile status, and
 * the varying names. It then constructs the Program, passing the varyings and the interleaved
 * flag, and throws with the info log if the result is not linked. Argument errors throw
 * invalid_argument prefixed "link_program:"; a link failure throws runtime_error.
 */
#include "renderer/gl/program_linker.hpp"

#include <set>
#include <stdexcept>
#include <utility>

#include "gl/detail/gl_feature.hpp"

namespace renderer {

namespace {

[[noreturn]] void Refuse(std::string const& why) { throw std::invalid_argument("link_program: " + why); }

// The OpenGL version a stage needs beyond the renderer's 3.3 floor.
std::pair<int, int> VersionFor(eShaderType type) {
    // Vertex, fragment and geometry fall to 3.3, so RequireGLVersion still runs for them.
    switch (type) {
        case eShaderType::TESSELLATION_CONTROL:
        case eShaderType::TESSELLATION_EVALUATION:
            return {4, 0};
        case eShaderType::COMPUTE:
            return {4, 3};
        default:
            return {3, 3};
    }
}

// Structural checks all come before any version or usability query, and compile status is read in
// a separate last pass. A missing vertex shader is therefore reported ahead of a compile failure.
void CheckShaders(std::vector<std::shared_ptr<Shader const>> const& shaders) {
    if (shaders.empty()) Refuse("give at least one Shader");
    std::set<eShaderType> stages;
    for (auto const& shader : shaders) {
        if (!shader) Refuse("a shader is None");
        // insert reports false on a repeated stage, catching two FRAGMENT shaders, for example.
        if (!stages.insert(shader->GetType()).second) {
            Refuse("two " + ToString(shader->GetType()) + " shaders: give each stage once");
        }
    }
    const auto has = [&](eShaderType type) { return stages.count(type) != 0; };
    // Duplicates are already rejected, so a size above 1 means some other stage sits beside
    // COMPUTE.
    if (has(eShaderType::COMPUTE) && stages.size() > 1) {
        Refuse("a COMPUTE shader is linked alone, not beside other stages");
    }
    if (!has(eShaderType::COMPUTE) && !has(eShaderType::VERTEX)) Refuse("a graphics program needs a VERTEX shader");
    if (has(eShaderType::TESSELLATION_CONTROL) && !has(eShaderType::TESSELLATION_EVALUATION)) {
        Refuse("a TESSELLATION_CONTROL shader needs a TESSELLATION_EVALUATION shader beside it");
    }
    for (auto const& shader : shaders) {
        const auto [major, minor] = VersionFor(shader->GetType());
        RequireGLVersion(major, minor, "a " + ToString(shader->GetType()) + " shader");
        shader->RequireUsable();
    }
    for (auto const& shader : shaders) {
        if (!shader->IsCompiled()) {
            Refuse("Shader '" + shader->GetName() + "' (" + ToString(shader->GetType()) + ") did not compile:\n" +
                   shader->GetInfoLog());
        }
    }
}

std::string JoinedNames(std::vector<std::shared_ptr<Shader const>> const& shaders) {
    std::string name;
    // Shaders named "vs" and "fs" give "vs+fs".
    for (auto const& shader : shaders) name += (name.empty() ? "" : "+") + shader->GetName();
    return name;
}

}  // namespace

std::shared_ptr<Program> LinkProgram(LinkRequest request) {
    CheckShaders(request.shaders);
    for (auto const& varying : request.varyings) {
        if (varying.empty() || varying.find('\0') != std::string::npos) {
            Refuse("a varying name must be non-empty text without NUL characters");
        }
    }
    // An empty request name falls back to the shaders' names joined with "+".
    std::string name = request.name.empty() ? JoinedNames(request.shaders) : std::move(request.name);
    auto program =
        std::make_shared<Program>(std::move(name), std::move(request.shaders), request.varyings, request.interleaved);
    // Linking happens while the Program is constructed; a failure surfaces only as IsLinked being
    // false.
    if (!program->IsLinked()) {
        throw std::runtime_error(program->GetLabel() + " failed to link:\n" + program->GetInfoLog());
    }
    return program;
}

}  // namespace renderer

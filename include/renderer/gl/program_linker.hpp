#pragma once

#include <memory>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/shader.hpp"

namespace renderer {

// What LinkProgram links: shaders of any stages and the varyings transform
// feedback captures.
struct KORVANE_API LinkRequest {
    std::vector<std::shared_ptr<Shader const>> shaders;
    std::vector<std::string> varyings;
    bool interleaved = true;  // all varyings into one buffer, else one buffer each
    std::string name;         // empty: the shaders' names joined with '+'
};

// Links any set of compiled shaders into a Program: a compute shader alone,
// or a vertex shader with any of tessellation control and evaluation,
// geometry and fragment. Before any GL work it throws std::invalid_argument
// for an empty or null list, a stage given twice, a compute shader beside
// other stages, a graphics set without a vertex stage or with a tessellation
// control stage but no evaluation stage, a shader that did not compile (with
// its log), and std::runtime_error for a stage the context does not offer
// (tessellation needs OpenGL 4.0, compute 4.3; the message names them) or a
// shader of another context. A failed link throws std::runtime_error with the
// driver's log.
KORVANE_API std::shared_ptr<Program> LinkProgram(LinkRequest request);

}  // namespace renderer

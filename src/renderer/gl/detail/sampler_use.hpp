#pragma once

// Depth textures read with the wrong comparison mode give undefined values
// (a sampler2DShadow over a depth texture whose comparison is off, or a plain
// sampler over one whose comparison is on), and GL reports nothing. Programs
// record their floating-point samplers here when they link; draws check the
// bound program's before GL runs. Only programs with shadow samplers pay,
// and programs with plain samplers once a texture has had its comparison
// turned on through the library (NoteDepthComparison): one atomic load each
// otherwise.

#include <memory>
#include <string>
#include <vector>

namespace renderer {

class GLContext;

struct SamplerUse {
    std::string name;  // "shadow_map", "maps[1]"
    int location = -1;
    unsigned int target = 0;  // GL_TEXTURE_2D, ...
    char const* glsl = "";
    bool shadow = false;
};

namespace sampler_use {

// What Register recorded, for Unregister: a program that outlived its
// context must not drop the record of a newer program under the same key.
using Registration = std::shared_ptr<void const>;

Registration Register(GLContext const* context, unsigned int program, std::string const& label,
                      std::vector<SamplerUse> samplers);
void Unregister(GLContext const* context, unsigned int program, Registration const& registration) noexcept;
void NoteDepthComparison() noexcept;

// With `program` bound on `context`: throws std::invalid_argument naming the
// uniform and the texture when a sampler reads a depth texture with the
// wrong comparison mode. `what` names the call ("draw").
void Check(char const* what, GLContext const& context, unsigned int program);

}  // namespace sampler_use

}  // namespace renderer

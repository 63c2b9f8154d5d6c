#pragma once

#include "renderer/api.hpp"

namespace renderer {

// What a value must be to go into a uniform of one GLSL type, as the
// program's reflection reports it (glGetActiveUniform): the kind of its
// components and its shape. Matrices are `columns` columns of `rows`
// components (GLSL's matCxR); scalars and vectors have one column. Samplers
// and images take one int each: a texture or image unit.
enum class eUniformKind { FLOAT, DOUBLE, INT, UINT, BOOL, SAMPLER, IMAGE, OPAQUE };

struct UniformType {
    unsigned int gl_type;
    char const* glsl;
    eUniformKind kind;
    int columns;
    int rows;
    // Samplers: the texture target they read (GL_TEXTURE_2D, ...) and whether
    // they compare with a reference (the *Shadow samplers).
    unsigned int texture_target = 0;
    bool shadow = false;

    int Components() const { return columns * rows; }
    bool IsMatrix() const { return columns > 1; }
};

// The entry for a GL uniform type, kept for the process; for a type outside
// the table (one a newer GL added), one OPAQUE entry, which no value fits.
KORVANE_API UniformType const& FindUniformType(unsigned int gl_type);

}  // namespace renderer

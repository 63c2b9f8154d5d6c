#pragma once

// The one size check for every texture and attachment, before any GL object
// is made: each side against the context's limit for that kind of texture.

namespace renderer {

enum class eTextureKind;

// Throws std::invalid_argument naming `what`, the extents and the limit when
// a side is below `minimum` or past what this context allows for `kind`
// (GL_MAX_TEXTURE_SIZE, GL_MAX_ARRAY_TEXTURE_LAYERS,
// GL_MAX_CUBE_MAP_TEXTURE_SIZE, GL_MAX_3D_TEXTURE_SIZE; with `renderable`
// also GL_MAX_RENDERBUFFER_SIZE).
void CheckTextureExtents(char const* what, eTextureKind kind, int width, int height, int depth, int minimum = 1,
                         bool renderable = false);

}  // namespace renderer

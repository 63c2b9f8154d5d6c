#pragma once

#include "renderer/api.hpp"

namespace renderer {

// Fixed-function state of the current context (std::runtime_error without
// one). Each setting stays until changed, per context.

// Depth test with GL_LESS.
KORVANE_API void SetDepthTest(bool enabled);
// Standard alpha blending: source alpha over one minus source alpha.
KORVANE_API void SetBlend(bool enabled);
// Culls back faces (counter-clockwise triangles face the viewer).
KORVANE_API void SetCullFace(bool enabled);
// Negative extents throw std::invalid_argument; extents past the context's
// GL_MAX_VIEWPORT_DIMS too (GL would clamp them silently).
KORVANE_API void SetViewport(int x, int y, int width, int height);
// Enables or disables the scissor test; when enabling, sets its rectangle
// (negative extents throw std::invalid_argument).
KORVANE_API void SetScissor(bool enabled, int x, int y, int width, int height);

}  // namespace renderer

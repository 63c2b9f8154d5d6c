#pragma once

#include <optional>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"

namespace renderer {

// Fixed-function state of the current context (std::runtime_error without
// one). Each setting stays until changed, per context. GL constants are
// given by their lower-case names ("src_alpha", "lequal", "ccw"); an unknown
// name throws std::invalid_argument listing the accepted ones, before any
// state changes.

// Depth test on or off; its comparison function and whether depth is written
// (the depth mask) are set in either case.
KORVANE_API void SetDepthTest(bool enabled, std::string const& func = "less", bool write = true);
// Blending on or off with its factors for colour and alpha and its equation
// (glBlendFuncSeparate, glBlendEquation), set in either case.
KORVANE_API void SetBlend(bool enabled, std::string const& src = "src_alpha",
                          std::string const& dst = "one_minus_src_alpha", std::string const& src_alpha = "src_alpha",
                          std::string const& dst_alpha = "one_minus_src_alpha", std::string const& equation = "add");
KORVANE_API void SetColorMask(bool red, bool green, bool blue, bool alpha);
// Face culling on or off, which faces are culled and which winding faces front.
KORVANE_API void SetCullFace(bool enabled, std::string const& face = "back", std::string const& front = "ccw");
// "fill", "line" (wireframe) or "point", for both faces.
KORVANE_API void SetPolygonMode(std::string const& mode);
// Checked against GL_ALIASED_LINE_WIDTH_RANGE.
KORVANE_API void SetLineWidth(float width);
// The size of points; with `program` the vertex shader's gl_PointSize decides
// instead (GL_PROGRAM_POINT_SIZE). Checked against GL_POINT_SIZE_RANGE.
KORVANE_API void SetPointSize(float size, bool program);
// The vertices of one patch for Primitive.PATCHES draws (OpenGL 4.0),
// checked against GL_MAX_PATCH_VERTICES; GL starts at 3.
KORVANE_API void SetPatchVertices(long long count);
// Stencil test on or off, its function, reference and read mask, the
// operations on stencil fail, depth fail and pass, and the write mask.
KORVANE_API void SetStencil(bool enabled, std::string const& func, int ref, unsigned int mask, std::string const& fail,
                            std::string const& depth_fail, std::string const& pass, unsigned int write_mask);
// Clears the buffers given in the bound draw framebuffer (all its colour
// attachments), honouring scissor and write masks as glClear does; the clear
// values GL keeps are put back.
KORVANE_API void Clear(std::optional<math::Vector4<float>> const& color, std::optional<float> depth,
                       std::optional<int> stencil);
// Negative extents throw std::invalid_argument; extents past the context's
// GL_MAX_VIEWPORT_DIMS too (GL would clamp them silently).
KORVANE_API void SetViewport(int x, int y, int width, int height);
// Enables or disables the scissor test; when enabling, sets its rectangle
// (negative extents throw std::invalid_argument).
KORVANE_API void SetScissor(bool enabled, int x, int y, int width, int height);
// Filtering across cube-map faces (GL_TEXTURE_CUBE_MAP_SEAMLESS): on in every
// context the library makes, as users expect of a cube map; off gives GL's
// per-face filtering, whose seams show at the edges.
KORVANE_API void SetSeamlessCubeMaps(bool enabled);
KORVANE_API bool SeamlessCubeMaps();
// Waits until the current context has finished every command (glFinish).
KORVANE_API void Finish();

}  // namespace renderer

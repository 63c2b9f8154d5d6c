/*
 * Sets fixed-function GL state of the current context, depth, blending, culling, stencil,
 * viewport, scissor and more, turning names into GL constants through ConstantNamed. Names and
 * ranges are checked before the first GL call, so a bad argument throws with the state as it was.
 * Clear writes colour into each draw buffer through the call that fits its attachment's type,
 * checking every buffer before it clears any, and puts back the depth and stencil clear values it
 * changed. The other settings stay in the context for later draws.
 */
#include "renderer/gl/render_state.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "gl/detail/gl_constant_names.hpp"
#include "gl/detail/gl_feature.hpp"
#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer {

namespace {

// Checks for a current context on every enable or disable, so callers going through here need no
// check of their own.
void SetCapability(GLenum capability, bool enabled) {
    GLContext::RequireCurrent();
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void CheckExtents(char const* what, int width, int height) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument(std::string(what) + " of " + std::to_string(width) + " x " +
                                    std::to_string(height) + ": extents must not be negative");
    }
}

// The negated test refuses NaN too, since every comparison with NaN is false: with a range of 1 ..
// 10, both 12 and NaN throw while 10 passes.
void CheckInRange(char const* what, float value, GLenum range_query, char const* range_name) {
    GLfloat range[2] = {0.0f, 0.0f};
    glGetFloatv(range_query, range);
    if (!(value >= range[0] && value <= range[1])) {
        throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " is outside " +
                                    std::to_string(range[0]) + " .. " + std::to_string(range[1]) + " (" + range_name +
                                    " of this OpenGL context)");
    }
}

// How a colour buffer of the bound draw framebuffer takes clear values.
enum class eClearKind { FLOAT, SIGNED, UNSIGNED, NONE };

eClearKind ClearKindOfDrawBuffer(GLint framebuffer, int buffer) {
    GLint attachment = GL_NONE;
    // Asks which attachment draw buffer `buffer` writes to; GL_NONE means this slot writes
    // nowhere.
    glGetIntegerv(static_cast<GLenum>(GL_DRAW_BUFFER0 + buffer), &attachment);
    if (attachment == GL_NONE) return eClearKind::NONE;
    // Framebuffer 0 is the window, which has no attachment objects to ask about.
    if (framebuffer == 0) return eClearKind::FLOAT;  // the window's buffers are normalised
    GLint object_type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(attachment),
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &object_type);
    // A draw buffer may name an attachment point that has nothing attached.
    if (object_type == GL_NONE) return eClearKind::NONE;
    GLint component_type = GL_FLOAT;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(attachment),
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &component_type);
    if (component_type == GL_INT) return eClearKind::SIGNED;
    if (component_type == GL_UNSIGNED_INT) return eClearKind::UNSIGNED;
    // Normalised and floating-point attachments both take float clear values.
    return eClearKind::FLOAT;
}

// An integer attachment takes the colour's values as RenderTarget.Begin()
// does (toward zero; negatives as 0 for unsigned ones); a value no integer of
// the attachment's type can stand for (NaN, infinite, out of range) is
// refused rather than converted to an arbitrary one.
void CheckIntegerClearColor(float const* rgba, int buffer, eClearKind kind) {
    const bool is_signed = kind == eClearKind::SIGNED;
    // Unsigned attachments take any negative value as 0, as Begin() does.
    const double low = is_signed ? -2147483649.0 : -std::numeric_limits<double>::max();
    // Both bounds are exclusive and lie one past the last integer that truncation can reach, so
    // for signed attachments -2147483648.9 truncates to -2147483648 and passes while 2147483648.0
    // is refused; unsigned ones take anything below 4294967296.
    const double high = is_signed ? 2147483648.0 : 4294967296.0;
    for (int i = 0; i < 4; ++i) {
        const double value = rgba[i];
        // The negated test also refuses NaN, and infinities fail one of the bounds.
        if (!(value > low && value < high)) {
            throw std::invalid_argument("clear: colour attachment " + std::to_string(buffer) + " holds " +
                                        (is_signed ? "signed 32-bit integers" : "unsigned 32-bit integers") +
                                        ", which cannot stand for the colour's value " + std::to_string(rgba[i]));
        }
    }
}

// Every colour buffer of the bound draw framebuffer, each by its kind (as
// RenderTarget.Begin() does): glClearColor would write the floats' bits into
// integer attachments. Checks every buffer before clearing any.
void ClearColorBuffers(float const* rgba) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint buffers = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &buffers);
    std::vector<eClearKind> kinds;
    // Visits every draw-buffer slot the context has, not only those in use; unused slots come back
    // NONE and are skipped below.
    for (int buffer = 0; buffer < buffers; ++buffer) {
        kinds.push_back(ClearKindOfDrawBuffer(framebuffer, buffer));
        if (kinds.back() == eClearKind::SIGNED || kinds.back() == eClearKind::UNSIGNED) {
            CheckIntegerClearColor(rgba, buffer, kinds.back());
        }
    }
    // The clearing pass starts only after every integer buffer has passed its check, so a refused
    // colour clears nothing.
    for (int buffer = 0; buffer < buffers; ++buffer) {
        switch (kinds[static_cast<std::size_t>(buffer)]) {
            case eClearKind::FLOAT:
                glClearBufferfv(GL_COLOR, buffer, rgba);
                break;
            case eClearKind::SIGNED: {
                // The cast truncates toward zero: 2.7 clears to 2 and -2.7 to -2.
                const GLint values[4] = {static_cast<GLint>(rgba[0]), static_cast<GLint>(rgba[1]),
                                         static_cast<GLint>(rgba[2]), static_cast<GLint>(rgba[3])};
                glClearBufferiv(GL_COLOR, buffer, values);
                break;
            }
            case eClearKind::UNSIGNED: {
                const GLuint values[4] = {
                    static_cast<GLuint>(std::max(rgba[0], 0.0f)), static_cast<GLuint>(std::max(rgba[1], 0.0f)),
                    static_cast<GLuint>(std::max(rgba[2], 0.0f)), static_cast<GLuint>(std::max(rgba[3], 0.0f))};
                glClearBufferuiv(GL_COLOR, buffer, values);
                break;
            }
            case eClearKind::NONE:
                break;
        }
    }
}

}  // namespace

void SetDepthTest(bool enabled, std::string const& func, bool write) {
    // The name is resolved before SetCapability, so an unknown name throws with depth testing left
    // as it was.
    const GLenum gl_func = ConstantNamed("depth function", func, kCompareFunctions);
    SetCapability(GL_DEPTH_TEST, enabled);
    glDepthFunc(gl_func);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void SetBlend(bool enabled, std::string const& src, std::string const& dst, std::string const& src_alpha,
              std::string const& dst_alpha, std::string const& equation) {
    // Colour and alpha take separate factor pairs; the one equation below applies to both.
    const GLenum factors[4] = {ConstantNamed("blend factor", src, kBlendFactors),
                               ConstantNamed("blend factor", dst, kBlendFactors),
                               ConstantNamed("blend factor", src_alpha, kBlendFactors),
                               ConstantNamed("blend factor", dst_alpha, kBlendFactors)};
    // All five names are resolved before the first GL call.
    const GLenum gl_equation = ConstantNamed("blend equation", equation, kBlendEquations);
    SetCapability(GL_BLEND, enabled);
    glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
    glBlendEquation(gl_equation);
}

void SetColorMask(bool red, bool green, bool blue, bool alpha) {
    GLContext::RequireCurrent();
    glColorMask(red, green, blue, alpha);
}

void SetCullFace(bool enabled, std::string const& face, std::string const& front) {
    // Both names are resolved before culling is switched, so a bad one changes nothing.
    const GLenum gl_face = ConstantNamed("cull face", face, kCullFaces);
    const GLenum gl_front = ConstantNamed("front face", front, kFrontFaces);
    SetCapability(GL_CULL_FACE, enabled);
    glCullFace(gl_face);
    glFrontFace(gl_front);
}

void SetPolygonMode(std::string const& mode) {
    const GLenum gl_mode = ConstantNamed("polygon mode", mode, kPolygonModes);
    GLContext::RequireCurrent();
    // The same mode applies to front and back faces.
    glPolygonMode(GL_FRONT_AND_BACK, gl_mode);
}

void SetLineWidth(float width) {
    GLContext::RequireCurrent();
    // Checked after RequireCurrent, since the range is asked of the current context.
    CheckInRange("line width", width, GL_ALIASED_LINE_WIDTH_RANGE, "GL_ALIASED_LINE_WIDTH_RANGE");
    glLineWidth(width);
}

void SetPointSize(float size, bool program) {
    GLContext::RequireCurrent();
    CheckInRange("point size", size, GL_POINT_SIZE_RANGE, "GL_POINT_SIZE_RANGE");
    glPointSize(size);
    // With GL_PROGRAM_POINT_SIZE on, a shader's gl_PointSize sets the size instead of the value
    // given here.
    SetCapability(GL_PROGRAM_POINT_SIZE, program);
}

// The count is a long long so a value such as 2^40 cannot wrap into range before the check; with a
// limit of 32, counts 1 .. 32 pass and 0 or 33 throw.
void SetPatchVertices(long long count) {
    RequireGLVersion(4, 0, "set_patch_vertices");
    GLint most = 0;
    glGetIntegerv(GL_MAX_PATCH_VERTICES, &most);
    if (count < 1 || count > most) {
        throw std::invalid_argument("set_patch_vertices: a patch has 1 .. " + std::to_string(most) +
                                    " vertices on this OpenGL context (GL_MAX_PATCH_VERTICES), got " +
                                    std::to_string(count));
    }
    glPatchParameteri(GL_PATCH_VERTICES, static_cast<GLint>(count));
}

void SetStencil(bool enabled, std::string const& func, int ref, unsigned int mask, std::string const& fail,
                std::string const& depth_fail, std::string const& pass, unsigned int write_mask) {
    // The comparison and the three operations are resolved before stencil testing is switched.
    const GLenum gl_func = ConstantNamed("stencil function", func, kCompareFunctions);
    const GLenum ops[3] = {ConstantNamed("stencil operation", fail, kStencilOps),
                           ConstantNamed("stencil operation", depth_fail, kStencilOps),
                           ConstantNamed("stencil operation", pass, kStencilOps)};
    SetCapability(GL_STENCIL_TEST, enabled);
    // ref and mask go to GL as given.
    glStencilFunc(gl_func, ref, mask);
    glStencilOp(ops[0], ops[1], ops[2]);
    glStencilMask(write_mask);
}

void Clear(std::optional<math::Vector4<float>> const& color, std::optional<float> depth, std::optional<int> stencil) {
    GLContext::RequireCurrent();
    // Colour is cleared per draw buffer first, leaving glClearColor untouched.
    if (color) ClearColorBuffers(color->data());
    GLbitfield mask = 0;
    GLfloat saved_depth = 1.0f;
    GLint saved_stencil = 0;
    // The current clear values are saved so the ones set below do not outlast this call.
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &saved_depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &saved_stencil);
    if (depth) {
        glClearDepth(*depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        glClearStencil(*stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // With neither depth nor stencil requested glClear is skipped; colour was handled above.
    if (mask != 0) glClear(mask);
    // Restored even when nothing was set, which writes back the same values.
    glClearDepth(saved_depth);
    glClearStencil(saved_stencil);
}

void SetViewport(int x, int y, int width, int height) {
    GLContext::RequireCurrent();
    CheckExtents("viewport", width, height);
    GLint max_dims[2] = {0, 0};
    // GL_MAX_VIEWPORT_DIMS gives the largest width, then height.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, max_dims);
    if (width > max_dims[0] || height > max_dims[1]) {
        throw std::invalid_argument("viewport of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is larger than this OpenGL context allows (" + std::to_string(max_dims[0]) +
                                    " x " + std::to_string(max_dims[1]) + ")");
    }
    glViewport(x, y, width, height);
}

void SetScissor(bool enabled, int x, int y, int width, int height) {
    // The rectangle is checked and set only when enabling; disabling leaves the previous rectangle
    // stored in GL.
    if (enabled) CheckExtents("scissor rectangle", width, height);
    SetCapability(GL_SCISSOR_TEST, enabled);
    if (enabled) glScissor(x, y, width, height);
}

void SetSeamlessCubeMaps(bool enabled) {
    GLContext::RequireCurrent();
    SetCapability(GL_TEXTURE_CUBE_MAP_SEAMLESS, enabled);
}

bool SeamlessCubeMaps() {
    GLContext::RequireCurrent();
    return glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS) == GL_TRUE;
}

void Finish() {
    GLContext::RequireCurrent();
    // Blocks until every command sent to the context has completed.
    glFinish();
}

}  // namespace renderer

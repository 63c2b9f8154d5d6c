#pragma once

// The transform feedback capture running on a context, so that draws inside
// it can be checked. GL refuses (GL_INVALID_OPERATION) a draw whose primitive,
// after any geometry or tessellation stage, is not the capture's, and draws
// and captures nothing; without a check that looks like success.

#include <string>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/gl_context.hpp"

namespace renderer::running_capture {

// TransformFeedbackCapture's Begin() and End() on `context` (current on the
// calling thread, as a capture runs on the thread whose context is current).
void Started(GLContext const& context, ePrimitive primitive);
void Ended(GLContext const* context);

// Runs `draw` (GL calls through glad_gl* pointers or the gl* macros); when a
// capture runs on `context`, GL's refusal of the draw throws
// std::invalid_argument naming both primitives (nothing was drawn).
bool RunningOn(GLContext const& context);
[[noreturn]] void RefuseDraw(char const* what, ePrimitive primitive);

template <typename Draw>
void CheckedDraw(GLContext const& context, char const* what, ePrimitive primitive, Draw&& draw) {
    if (!RunningOn(context)) {
        draw();
        return;
    }
    for (int i = 0; i < 8 && glad_glGetError() != GL_NO_ERROR; ++i) {
    }
    draw();
    if (glad_glGetError() == GL_INVALID_OPERATION) RefuseDraw(what, primitive);
}

}  // namespace renderer::running_capture

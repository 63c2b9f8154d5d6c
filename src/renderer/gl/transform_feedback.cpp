/*
 * Wraps a transform feedback capture into a set of buffers for one primitive type. The constructor
 * validates the primitive and the buffers. Begin checks the current program against the buffer
 * count, binds each buffer to the transform feedback index equal to its position, optionally turns
 * on rasterizer discard and starts capturing. End stops the capture and restores the discard state
 * saved by Begin. running_capture is told when a capture starts and ends, and the destructor ends
 * a capture still running.
 */
#include "renderer/gl/transform_feedback.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_primitive.hpp"
#include "gl/detail/running_capture.hpp"

namespace renderer {

namespace {

constexpr char kWhat[] = "capture";

// Only the three basic primitive types can be captured; anything else, such as a strip or fan,
// throws before any GL call.
GLenum CaptureMode(ePrimitive primitive) {
    switch (primitive) {
        case ePrimitive::POINTS:
        case ePrimitive::LINES:
        case ePrimitive::TRIANGLES:
            return ToGLPrimitive(primitive, kWhat);
        default:
            throw std::invalid_argument(std::string(kWhat) +
                                        ": transform feedback captures POINTS, LINES or "
                                        "TRIANGLES (draw strips and fans as those), got " +
                                        ToString(primitive));
    }
}

// Reads the program state from GL, so a program must be current when Begin runs.
void CheckProgram(std::size_t buffers) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) throw std::invalid_argument("capture: no program is bound: bind the program first");
    GLint varyings = 0, mode = 0;
    glGetProgramiv(static_cast<GLuint>(program), GL_TRANSFORM_FEEDBACK_VARYINGS, &varyings);
    glGetProgramiv(static_cast<GLuint>(program), GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &mode);
    if (varyings == 0) {
        throw std::invalid_argument(
            "capture: the bound program captures no varyings: link it with link_program(..., varyings=[...])");
    }
    const bool separate = mode == GL_SEPARATE_ATTRIBS;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS, &limit);  // 3.0: every context has it
    const std::size_t needed = separate ? static_cast<std::size_t>(varyings) : 1;
    // Separate mode needs exactly one buffer per varying; interleaved needs at least one. Both are
    // capped by the separate-attribs limit. For example, a separate program with 3 varyings given
    // 2 buffers throws, and an interleaved one given 2 buffers passes if the limit is at least 2.
    if (buffers < needed || (separate && buffers != needed) || buffers > static_cast<std::size_t>(limit)) {
        throw std::invalid_argument("capture: the program captures " + std::to_string(varyings) + " varying(s) " +
                                    (separate ? "into one buffer each, so give " + std::to_string(needed)
                                              : std::string("interleaved, so give 1 (more with gl_NextBuffer)")) +
                                    " buffer(s), got " + std::to_string(buffers));
    }
}

}  // namespace

TransformFeedbackCapture::TransformFeedbackCapture(std::vector<std::shared_ptr<GpuBuffer>> buffers,
                                                   ePrimitive primitive, bool discard)
    : m_buffers(std::move(buffers)), m_primitive(primitive), m_discard(discard) {
    // Called here only so that an unsupported primitive fails at construction instead of at Begin.
    CaptureMode(primitive);
    for (auto const& buffer : m_buffers) {
        if (!buffer) throw std::invalid_argument("capture: a buffer is None");
    }
}

// Ending can throw, and a destructor must not let an exception out, so anything End throws is
// swallowed.
TransformFeedbackCapture::~TransformFeedbackCapture() {
    if (!m_running) return;
    try {
        End();
    } catch (...) {  // the context is gone: GL ended the capture with it
    }
}

void TransformFeedbackCapture::Begin() {
    auto context = GLContext::RequireCurrent();
    for (auto const& buffer : m_buffers) buffer->RequireUsable();
    GLboolean active = GL_FALSE;
    glGetBooleanv(GL_TRANSFORM_FEEDBACK_ACTIVE, &active);
    // GL allows one active capture per context, so a second Begin is refused before any binding
    // changes.
    if (active == GL_TRUE) throw std::runtime_error("capture: a transform feedback capture is running already");
    CheckProgram(m_buffers.size());
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        m_buffers[i]->BindBase(eBufferBinding::TRANSFORM_FEEDBACK, static_cast<unsigned int>(i));
    }
    // Saves the discard state so that End switches discard off only if this capture turned it on.
    m_was_discarding = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
    if (m_discard) glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(CaptureMode(m_primitive));
    m_running = true;
    // Keeps the raw context pointer for running_capture::Ended. Begin holds the shared handle only
    // for the length of the call.
    m_context = context.get();
    running_capture::Started(*context, m_primitive);
}

void TransformFeedbackCapture::End() {
    // Calling End twice, or with no capture running, does nothing.
    if (!m_running) return;
    // The flag is cleared before any call that can throw, so a failing End is not retried by the
    // destructor.
    m_running = false;
    running_capture::Ended(m_context);
    // Begin only succeeds once CheckProgram has seen at least one buffer, so front() exists
    // whenever a capture is running; its check throws before any GL call.
    m_buffers.front()->RequireUsable();
    glEndTransformFeedback();
    if (m_discard && !m_was_discarding) glDisable(GL_RASTERIZER_DISCARD);
}

}  // namespace renderer

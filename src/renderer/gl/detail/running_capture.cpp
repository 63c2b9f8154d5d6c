#include "gl/detail/running_capture.hpp"

#include <stdexcept>

namespace renderer::running_capture {

namespace {

struct Record {
    GLContext const* context = nullptr;
    ePrimitive primitive = ePrimitive::POINTS;
};

// Per thread: a context is current on one thread at a time, and a capture
// runs where its context is current.
thread_local Record t_running;

}  // namespace

void Started(GLContext const& context, ePrimitive primitive) { t_running = {&context, primitive}; }

void Ended(GLContext const* context) {
    if (t_running.context == context) t_running = {};
}

bool RunningOn(GLContext const& context) { return t_running.context == &context; }

void RefuseDraw(char const* what, ePrimitive primitive) {
    throw std::invalid_argument(std::string(what) + ": a " + ToString(primitive) + " draw inside capture(" +
                                ToString(t_running.primitive) +
                                ") captures nothing: OpenGL refuses a draw whose primitive (after any geometry or "
                                "tessellation stage) is not the capture's (GL_INVALID_OPERATION); draw " +
                                ToString(t_running.primitive) + ", or capture the primitive drawn");
}

}  // namespace renderer::running_capture

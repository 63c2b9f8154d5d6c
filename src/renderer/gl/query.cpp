/*
 * Wraps a GL query object of one kind. The constructor refuses an unknown kind before it makes the
 * name, Begin and End bracket the commands to be measured, and Result or Available read the
 * outcome after End. Whether a query is running is asked of GL through GL_CURRENT_QUERY for its
 * target, not kept in a field, while m_ended records that End has run since the last Begin.
 * Timestamp reads the GPU clock without any query object.
 */
#include "renderer/gl/query.hpp"

#include <stdexcept>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

namespace {

// Every enumerator returns inside the switch, so there is no default case; a value cast from an
// integer outside the enum falls through to the throw.
GLenum TargetOf(eQueryKind kind) {
    switch (kind) {
        case eQueryKind::TIME_ELAPSED:
            return GL_TIME_ELAPSED;
        case eQueryKind::SAMPLES_PASSED:
            return GL_SAMPLES_PASSED;
        case eQueryKind::ANY_SAMPLES_PASSED:
            return GL_ANY_SAMPLES_PASSED;
        case eQueryKind::PRIMITIVES_GENERATED:
            return GL_PRIMITIVES_GENERATED;
        case eQueryKind::TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN:
            return GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN;
    }
    throw std::invalid_argument("unknown query kind " + std::to_string(static_cast<int>(kind)));
}

GLName CreateQueryName(eQueryKind kind) {
    TargetOf(kind);  // an unknown kind is refused before any GL call
    GLContext::RequireCurrent();
    GLuint name = 0;
    glGenQueries(1, &name);
    // Ownership passes to GLName, with glDeleteQueries as the deleter it is given.
    return GLName(name, [](unsigned int query) { glDeleteQueries(1, &query); });
}

}  // namespace

std::string ToString(eQueryKind const& value) {
    switch (value) {
        case eQueryKind::TIME_ELAPSED:
            return "time_elapsed";
        case eQueryKind::SAMPLES_PASSED:
            return "samples_passed";
        case eQueryKind::ANY_SAMPLES_PASSED:
            return "any_samples_passed";
        case eQueryKind::PRIMITIVES_GENERATED:
            return "primitives_generated";
        case eQueryKind::TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN:
            return "transform_feedback_primitives_written";
    }
    // An out-of-range value such as 7 gives "UNKNOWN(7)" instead of throwing, so error messages
    // can still be built from a bad kind.
    return "UNKNOWN(" + std::to_string(static_cast<int>(value)) + ")";
}

std::vector<eQueryKind> AllQueryKinds() {
    return {eQueryKind::TIME_ELAPSED, eQueryKind::SAMPLES_PASSED, eQueryKind::ANY_SAMPLES_PASSED,
            eQueryKind::PRIMITIVES_GENERATED, eQueryKind::TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN};
}

Query::Query(eQueryKind kind) : m_kind(kind), m_opengl_id(CreateQueryName(kind)) {}

// GL keeps at most one active query per target, so this gives the name of whichever query of this
// kind is running, or 0 when none is.
unsigned int Query::RunningName() const {
    GLint current = 0;
    glGetQueryiv(TargetOf(m_kind), GL_CURRENT_QUERY, &current);
    return static_cast<unsigned int>(current);
}

bool Query::Running() const {
    m_opengl_id.RequireUsable("Query");
    // True only when the active query of this target is this very object, not just another query
    // of the same kind.
    return RunningName() == m_opengl_id.get();
}

void Query::Begin() {
    m_opengl_id.RequireUsable("Query");
    // Begin refuses whenever any query of this kind is active, and the message tells apart this
    // object running already from another one holding the target.
    if (const unsigned int running = RunningName(); running != 0) {
        throw std::runtime_error("Query('" + ToString(m_kind) + "'): " +
                                 (running == m_opengl_id.get()
                                      ? std::string("this query is running already")
                                      : "another '" + ToString(m_kind) + "' query is running: one at a time"));
    }
    glBeginQuery(TargetOf(m_kind), m_opengl_id.get());
    // Cleared so that Result and Available refuse until End closes this new run.
    m_ended = false;
}

void Query::End() {
    if (!Running()) throw std::runtime_error("Query('" + ToString(m_kind) + "'): it is not running");
    glEndQuery(TargetOf(m_kind));
    m_ended = true;
}

// Result and Available both pass through here: the query must not be active now, and End must have
// run since the last Begin.
void Query::RequireResult(char const* what) const {
    if (Running()) {
        throw std::runtime_error("Query('" + ToString(m_kind) + "')." + what + ": the query is still running");
    }
    if (!m_ended) {
        throw std::runtime_error("Query('" + ToString(m_kind) + "')." + what + ": the query has not run yet");
    }
}

std::uint64_t Query::Result() const {
    RequireResult("result");
    GLuint64 value = 0;
    // GL_QUERY_RESULT waits until the GPU has produced the value, so calling this right after End
    // can stall; Available tells whether it is ready.
    glGetQueryObjectui64v(m_opengl_id.get(), GL_QUERY_RESULT, &value);
    return value;
}

bool Query::Available() const {
    RequireResult("available");
    GLuint ready = GL_FALSE;
    glGetQueryObjectuiv(m_opengl_id.get(), GL_QUERY_RESULT_AVAILABLE, &ready);
    return ready == GL_TRUE;
}

std::int64_t Timestamp() {
    GLContext::RequireCurrent();
    GLint64 now = 0;
    // GL_TIMESTAMP gives the GPU time in nanoseconds.
    glGetInteger64v(GL_TIMESTAMP, &now);
    return now;
}

}  // namespace renderer

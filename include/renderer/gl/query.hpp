#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/gl_name.hpp"

namespace renderer {

enum class eQueryKind {
    TIME_ELAPSED = 0,
    SAMPLES_PASSED = 1,
    ANY_SAMPLES_PASSED = 2,
    PRIMITIVES_GENERATED = 3,
    TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN = 4,
};

// "time_elapsed", "samples_passed", ...: the names scripts use.
KORVANE_API std::string ToString(eQueryKind const& value);
KORVANE_API std::vector<eQueryKind> AllQueryKinds();

// One GL query object, run between Begin and End (one query of a kind at a
// time on a context; another one running is refused, not replaced). Result
// waits for the GPU; Available tells whether it would wait. Requires a current
// context.
class KORVANE_API Query {
public:
    explicit Query(eQueryKind kind);

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Throws std::runtime_error when a query of this kind is running already.
    void Begin();
    // Throws std::runtime_error unless this query is the one running.
    void End();
    // Nanoseconds, samples, 0/1, or primitives; throws std::runtime_error
    // before the query has run or while it runs.
    std::uint64_t Result() const;
    bool Available() const;
    bool Running() const;

    eQueryKind GetKind() const { return m_kind; }
    unsigned int GetOpenGLId() const { return m_opengl_id.get(); }
    // Deletes the GL object now; any later use raises "can no longer be used".
    void Release() noexcept { m_opengl_id.Release(); }

private:
    KORVANE_LOCAL void RequireResult(char const* what) const;
    KORVANE_LOCAL unsigned int RunningName() const;

    eQueryKind m_kind;
    GLName m_opengl_id;
    bool m_ended = false;
};

// The GPU's clock now, in nanoseconds (GL_TIMESTAMP).
KORVANE_API std::int64_t Timestamp();

}  // namespace renderer

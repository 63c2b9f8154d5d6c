#pragma once

// Asks the X server named by DISPLAY for a connection set-up reply within a
// time limit, before GLFW connects. A server that accepts connections and
// never answers (a stale forwarded display, a hung server) would otherwise
// block GLFW's initialisation for ever, with the interpreter lock held.

#include <string>

#include "renderer/api.hpp"

namespace renderer {

class KORVANE_API DisplayProbe {
public:
    enum class Result { kAnswered, kUnreachable, kTimedOut, kNotProbed };

    // Probes DISPLAY now. The socket stays open while the probe lives, so an
    // X server that resets when its last client leaves does not reset
    // between the probe and GLFW's own connection.
    DisplayProbe();
    ~DisplayProbe();

    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    Result result() const { return m_result; }
    std::string const& display() const { return m_display; }
    double timeout_seconds() const { return m_timeout; }
    std::string const& detail() const { return m_detail; }

    // RENDERER_DISPLAY_TIMEOUT in seconds (default 3; 0 turns the probe off).
    KORVANE_LOCAL static double TimeoutFromEnvironment();

private:
    std::string m_display;
    double m_timeout;
    Result m_result = Result::kNotProbed;
    std::string m_detail;
    int m_socket = -1;
};

}  // namespace renderer

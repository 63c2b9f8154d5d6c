#pragma once

// Xlib answers an X protocol error, by default, by printing it and exiting the
// process, and a lost server connection the same way. The GLFW back-end runs
// its X work inside an XErrorTrap instead, so that an X error becomes a
// std::runtime_error and a lost connection a refusal of further X work.

#include <string>

typedef struct _XDisplay Display;

namespace renderer {

class XErrorTrap {
public:
    // Installs the trap's error handler for the scope (nested traps share it)
    // and restores the previous handler afterwards. GLFW 3.3 resets the
    // handler to Xlib's own after some of its calls: each trap installs it
    // again, and the title length cap keeps the known fatal error away.
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();

    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Throws std::runtime_error, naming `what`, for the first X error seen
    // since the trap was set, or when the connection is lost. With `sync`,
    // waits for the server first so that every error of the calls so far has
    // arrived (a round trip: for one-off calls, not per frame).
    void Check(char const* what, bool sync = false);

    // Makes a lost connection to `display` a state the library can ask about
    // (ConnectionLost) instead of an exit. Needs libX11 1.7 or newer
    // (XSetIOErrorExitHandler); older ones keep Xlib's exit.
    static void WatchConnection(Display* display);
    static bool ConnectionLost();
    // Throws std::runtime_error, naming `what`, once the connection is lost.
    static void RequireConnection(char const* what);

private:
    Display* m_display;
};

}  // namespace renderer

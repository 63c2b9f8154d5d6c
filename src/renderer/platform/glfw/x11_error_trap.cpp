/*
 * Turns Xlib's process-ending reactions into exceptions and state the library can query. While any
 * XErrorTrap is alive, RecordError is the installed error handler and keeps the first X error,
 * which Check turns into a std::runtime_error and then clears. Nested traps share one global depth
 * count, so only the outermost saves and restores the previous handler. WatchConnection lets a
 * lost connection set a flag instead of exiting, and RequireConnection turns that flag into
 * exceptions.
 */
#include "platform/glfw/x11_error_trap.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "utils/logger.hpp"

namespace renderer {

namespace {

// Xlib calls the handlers with its display lock released, on the thread that
// read the error: a plain global guarded by a mutex is enough.
std::mutex g_trap_mutex;
// Count of live traps: the outermost trap saves g_previous and clears any stale error, and only
// the last one out restores that handler.
int g_depth = 0;
XErrorHandler g_previous = nullptr;
bool g_has_error = false;
XErrorEvent g_first_error{};
// Atomic because the I/O handlers set it and RequireConnection reads it without taking the mutex.
std::atomic<bool> g_connection_lost{false};

constexpr char kConnectionLost[] = "the connection to the X server was lost (GLFW windows can no longer be used)";

// Keeps only the first error until Check clears it, so errors that follow from it do not hide it;
// returning lets Xlib continue instead of exiting.
int RecordError(Display*, XErrorEvent* event) {
    std::lock_guard<std::mutex> lock(g_trap_mutex);
    if (!g_has_error) {
        g_first_error = *event;
        g_has_error = true;
    }
    return 0;
}

int ReturnFromIOError(Display*) {
    g_connection_lost.store(true);
    return 0;
}

// Called by libX11 (1.7+) after the I/O error handler, instead of exit().
void StayAfterIOError(Display*, void*) {
    g_connection_lost.store(true);
    utils::Logger::GetInstance().area_logger("platform")->error(kConnectionLost);
}

std::string ErrorText(Display* display, XErrorEvent const& event) {
    char text[256] = "unknown error";
    XGetErrorText(display, event.error_code, text, sizeof text);
    return "X error " + std::string(text) + " (request " + std::to_string(event.request_code) + "." +
           std::to_string(event.minor_code) + ")";
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display) {
    std::lock_guard<std::mutex> lock(g_trap_mutex);
    XErrorHandler previous = XSetErrorHandler(&RecordError);
    // An inner trap sees RecordError as the previous handler, so it must not overwrite the outer
    // trap's saved one.
    if (g_depth++ == 0) {
        g_previous = previous;
        g_has_error = false;
    }
}

XErrorTrap::~XErrorTrap() {
    std::lock_guard<std::mutex> lock(g_trap_mutex);
    if (--g_depth == 0) {
        XSetErrorHandler(g_previous);
    } else {
        XSetErrorHandler(&RecordError);  // a nested GLFW call may have reset it
    }
}

void XErrorTrap::Check(char const* what, bool sync) {
    RequireConnection(what);
    {
        std::lock_guard<std::mutex> lock(g_trap_mutex);
        // Installed again before the round trip, since GLFW may have reset it, so errors that
        // XSync brings in reach RecordError.
        XSetErrorHandler(&RecordError);
    }
    if (sync && m_display != nullptr) XSync(m_display, False);
    // The round trip itself may be where the connection is lost.
    RequireConnection(what);
    XErrorEvent event{};
    {
        std::lock_guard<std::mutex> lock(g_trap_mutex);
        if (!g_has_error) return;
        // Cleared so that a later Check reports only errors recorded after this one.
        g_has_error = false;
        event = g_first_error;
    }
    throw std::runtime_error(std::string(what) + " failed: " + ErrorText(m_display, event));
}

void XErrorTrap::WatchConnection(Display* display) {
    using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
    // RTLD_NOLOAD only finds the libX11 already in the process; looking the symbol up at run time
    // keeps libX11 versions without it usable.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto set_exit_handler =
        library != nullptr ? reinterpret_cast<SetExitHandler>(dlsym(library, "XSetIOErrorExitHandler")) : nullptr;
    auto& logger = *utils::Logger::GetInstance().area_logger("platform");
    if (set_exit_handler == nullptr) {
        logger.info("libX11 has no XSetIOErrorExitHandler (before 1.7): a lost X connection still ends the process");
        return;
    }
    logger.debug("lost X connections are survived through libX11's XSetIOErrorExitHandler");
    set_exit_handler(display, &StayAfterIOError, nullptr);
    // ReturnFromIOError returns, so Xlib goes on to the exit handler set above instead of calling
    // exit().
    XSetIOErrorHandler(&ReturnFromIOError);
}

bool XErrorTrap::ConnectionLost() { return g_connection_lost.load(); }

void XErrorTrap::RequireConnection(char const* what) {
    if (g_connection_lost.load()) throw std::runtime_error(std::string(what) + " failed: " + kConnectionLost);
}

}  // namespace renderer

/*
 * Reads DISPLAY and a time-out, then, within one deadline, reaches the X server through its local
 * socket or by name lookup and TCP, sends a connection set-up request and records whether anything
 * came back. ParseDisplay splits the address. ConnectLocal and ConnectTcp open non-blocking
 * sockets through ConnectBy, which, like AnswersBy, waits with PollBy. Every wait is measured
 * against the single deadline the constructor computes, so the probe as a whole stays within the
 * time-out. A host name is resolved on a detached thread, so a silent resolver cannot hold the
 * probe past that deadline.
 */
#include "platform/display_probe.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "utils/logger.hpp"

namespace renderer {

namespace {

// Used when RENDERER_DISPLAY_TIMEOUT is unset, empty, not a number, or negative.
constexpr double kDefaultTimeoutSeconds = 3.0;
// Display n of a remote host listens on TCP port 6000 + n: display 2 is port 6002.
constexpr int kX11TcpPort = 6000;
// About 31 years: the deadline stays far inside the clock's range (292 years
// of nanoseconds), and every shorter time-out is waited in full.
constexpr double kMaxTimeoutSeconds = 1e9;

using Clock = std::chrono::steady_clock;

// Where DISPLAY points: "[host]:number[.screen]"; no host or "unix" is the
// local socket of that number.
struct DisplayAddress {
    // Set for an empty host or "unix", which are reached through the local socket rather than TCP.
    bool local = false;
    std::string host;
    int number = -1;
};

// Splits at the last colon, so "[::1]:0" keeps the IPv6 colons in its host. On false, `address` is
// left as it was and the constructor skips the probe. Example: "host:10.0" gives host "host" and
// number 10; the ".0" screen is accepted and ignored.
bool ParseDisplay(std::string const& display, DisplayAddress& address) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos || display.empty() || display[0] == '/') return false;
    // Refused, so a DECnet display leaves the result kNotProbed.
    if (colon > 0 && display[colon - 1] == ':') return false;  // DECnet
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(rest.c_str(), &end, 10);
    // The upper bound keeps 6000 + number within 65535, the highest TCP port. Text after the
    // number is allowed only as a ".screen" suffix: "0abc" is refused, and so are "" and "-1".
    if (end == rest.c_str() || errno != 0 || number < 0 || number > 59535 || (*end != '\0' && *end != '.')) {
        return false;
    }
    // "[::1]" becomes "::1", the bare literal that getaddrinfo expects; "[]" becomes empty and so
    // counts as local.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    address.local = host.empty() || host == "unix";
    address.host = host;
    address.number = static_cast<int>(number);
    return true;
}

// poll() takes an int of milliseconds: a longer wait is made of slices.
constexpr int kMaxPollSliceMs = 3'600'000;

// Waits for `events` on `fd` until the deadline: > 0 ready, 0 timed out, < 0
// failed.
int PollBy(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left, truncated to whole milliseconds; it is negative once the deadline has
        // passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Negative becomes 0, so poll returns at once, and each slice is capped at an hour: with
        // 90 minutes left, the first slice is 3,600,000 ms and the loop waits out the rest.
        const int slice = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kMaxPollSliceMs));
        pollfd waiting{fd, events, 0};
        const int ready = poll(&waiting, 1, slice);
        // An interrupted poll is retried with the time left recomputed, so a signal does not end
        // the wait early.
        if (ready < 0 && errno == EINTR) continue;
        // A slice that ends before the deadline (the hour cap, or truncation leaving under a
        // millisecond) loops; 0 is returned only once the clock has reached the deadline.
        if (ready != 0 || Clock::now() >= deadline) return ready;
    }
}

// Non-blocking connect; true once connected before the deadline.
bool ConnectBy(int fd, sockaddr const* address, socklen_t length, Clock::time_point deadline, bool& timed_out) {
    // A non-blocking connect can finish at once, typically on a local socket.
    if (connect(fd, address, length) == 0) return true;
    // Any other error fails without setting timed_out, so the caller may try its next address.
    if (errno != EINPROGRESS) return false;
    const int ready = PollBy(fd, POLLOUT, deadline);
    if (ready == 0) {
        timed_out = true;
        return false;
    }
    // Writability only says the attempt has ended; SO_ERROR says whether it succeeded. A poll
    // error counts as failure, not as a time-out.
    int error = 0;
    socklen_t size = sizeof error;
    return ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// Non-blocking, so connect returns EINPROGRESS instead of waiting without a limit; close-on-exec
// keeps the socket out of programs this process starts.
int OpenSocket(int family) { return socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// The local server's socket: Linux's abstract name first, as Xlib tries it.
int ConnectLocal(int number, Clock::time_point deadline, bool& timed_out) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // For the abstract name, sun_path[0] stays zero from the value-initialisation and the path
        // follows it.
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.c_str(), path.size());
        // The abstract name is counted without a terminating NUL and the file path with one. For
        // display 0 the path has 17 characters, so both lengths come to the offset of sun_path
        // plus 18.
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        const int fd = OpenSocket(AF_UNIX);
        // A socket that cannot be created reports unreachable, not timed out.
        if (fd < 0) return -1;
        if (ConnectBy(fd, reinterpret_cast<sockaddr*>(&address), length, deadline, timed_out)) return fd;
        close(fd);
        // After a time-out the deadline is spent, so the file path is not tried; a refusal of the
        // abstract name falls through to it.
        if (timed_out) return -1;
    }
    return -1;
}

// A name lookup runs on a thread of its own, so that a name server that does
// not answer costs no more than the deadline: the probe stops waiting then,
// and the thread ends whenever the resolver gives up, freeing what it found.
struct Lookup {
    // Guards done, status and found, which the lookup thread writes and ConnectTcp reads.
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    int status = 0;
    addrinfo* found = nullptr;

    // Runs when the last of the probe and the lookup thread lets go, so the addresses are freed
    // even after a late answer.
    ~Lookup() {
        if (found != nullptr) freeaddrinfo(found);
    }
};

// The thread holds its own shared_ptr and copies of host and port, so it may outlive ConnectTcp
// returning at the deadline.
std::shared_ptr<Lookup> StartLookup(std::string const& host, std::string const& port) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port] {
        addrinfo hints{};
        // ai_family stays 0 (AF_UNSPEC), so both IPv4 and IPv6 addresses are returned.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // The lock is taken only after getaddrinfo returns, so the waiting side is never blocked
        // by the lookup itself.
        const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->status = status;
        lookup->found = found;
        lookup->done = true;
        lookup->done_signal.notify_all();
    }).detach();
    return lookup;
}

int ConnectTcp(std::string const& host, int number, Clock::time_point deadline, bool& timed_out, std::string& failure) {
    // Display 1 looks up port "6001".
    const auto lookup = StartLookup(host, std::to_string(kX11TcpPort + number));
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // The predicate covers a lookup that finished before the wait began, as well as spurious
    // wake-ups.
    if (!lookup->done_signal.wait_until(lock, deadline, [&] { return lookup->done; })) {
        timed_out = true;
        failure = "the name lookup of '" + host + "' got no answer in time: its name server did not respond";
        return -1;
    }
    if (lookup->status != 0) {
        failure = "the name lookup of '" + host + "' failed: " + gai_strerror(lookup->status);
        return -1;
    }
    int connected = -1;
    // Addresses are tried in resolver order until one connects. A time-out stops the loop, since
    // the deadline is shared, and a family without a socket is skipped.
    for (addrinfo* at = lookup->found; at != nullptr && connected < 0 && !timed_out; at = at->ai_next) {
        const int fd = OpenSocket(at->ai_family);
        if (fd < 0) continue;
        if (ConnectBy(fd, at->ai_addr, at->ai_addrlen, deadline, timed_out)) {
            connected = fd;
        } else {
            close(fd);
        }
    }
    // -1 with timed_out unset means every address refused, which the constructor reports as
    // unreachable.
    return connected;
}

// The X connection set-up request with no authorisation: any reply (success,
// failure, authenticate) or a close shows that the server answers.
bool AnswersBy(int fd, Clock::time_point deadline) {
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) return true;
    // poll reports hang-up and error whatever events are asked for, so a server that closes the
    // connection counts as answering.
    return PollBy(fd, POLLIN, deadline) > 0;
}

}  // namespace

// strtod accepts forms such as "0.5" and skips leading whitespace; trailing spaces and tabs are
// allowed. Values such as "abc", "-1", "inf" and "nan" fall back to 3 s with a warning.
double DisplayProbe::TimeoutFromEnvironment() {
    const char* text = std::getenv("RENDERER_DISPLAY_TIMEOUT");
    if (text == nullptr || *text == '\0') return kDefaultTimeoutSeconds;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
        utils::Logger::GetInstance()
            .area_logger("platform")
            ->warn("RENDERER_DISPLAY_TIMEOUT='{}' is not a number of seconds (0 or more): using {}", text,
                   kDefaultTimeoutSeconds);
        return kDefaultTimeoutSeconds;
    }
    // Larger finite values are capped, so the deadline computed from them stays in range.
    if (seconds > kMaxTimeoutSeconds) {
        utils::Logger::GetInstance()
            .area_logger("platform")
            ->warn("RENDERER_DISPLAY_TIMEOUT='{}' is more than the longest wait the probe takes: using {} s", text,
                   kMaxTimeoutSeconds);
        return kMaxTimeoutSeconds;
    }
    return seconds;
}

// A zero time-out or an unparsable DISPLAY returns early with kNotProbed and no socket.
DisplayProbe::DisplayProbe() : m_timeout(TimeoutFromEnvironment()) {
    const char* display = std::getenv("DISPLAY");
    m_display = display != nullptr ? display : "";
    DisplayAddress address;
    if (m_timeout <= 0 || !ParseDisplay(m_display, address)) return;  // GLFW reports what it makes of it
    // One deadline covers the lookup, the connect and the reply.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timeout));
    bool timed_out = false;
    std::string failure;
    m_socket = address.local ? ConnectLocal(address.number, deadline, timed_out)
                             : ConnectTcp(address.host, address.number, deadline, timed_out, failure);
    if (m_socket < 0) {
        // A failure before connecting is a time-out only when some wait ran out; otherwise it is
        // unreachable.
        m_result = timed_out ? Result::kTimedOut : Result::kUnreachable;
        if (!failure.empty()) {
            // The lookup's own explanation is kept in preference to the generic texts.
            m_detail = failure;
        } else {
            m_detail = timed_out ? "the connection was not accepted in time" : "no X server accepts connections there";
        }
        return;
    }
    // Any reply, a refusal included, counts as answered; the socket stays open either way until
    // destruction.
    if (AnswersBy(m_socket, deadline)) {
        m_result = Result::kAnswered;
    } else {
        m_result = Result::kTimedOut;
        m_detail = "the X server accepted the connection but never answered";
    }
}

// The probe's connection is held until here, so GLFW can connect while it is still open.
DisplayProbe::~DisplayProbe() {
    if (m_socket >= 0) close(m_socket);
}

}  // namespace renderer

#include "image/image_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace renderer {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 if there
// is none (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

std::string Cause(std::string const& shown, std::string const& why) {
    return "cannot read image file " + shown + ": " + why;
}

// What a file that is not a regular one is, empty where unknown.
std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return {};
}

[[noreturn]] void ThrowNotRegular(std::string const& shown, mode_t mode) {
    if (S_ISDIR(mode)) throw std::runtime_error(Cause(shown, "it is a directory"));
    const std::string kind = KindOf(mode);
    throw std::runtime_error(
        Cause(shown, kind.empty() ? "it is not a regular file" : "it is " + kind + ", not a regular file"));
}

// O_NONBLOCK: opening a FIFO without a writer, or a device that waits for
// carrier, returns at once instead of waiting. O_NOCTTY: a terminal device
// never becomes the process's controlling terminal.
int OpenWithoutBlocking(std::string const& path, std::string const& shown) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) return descriptor;
    const int error = errno;
    // A socket cannot be opened at all; say what it is rather than "No such device".
    struct stat status {};
    if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        ThrowNotRegular(shown, status.st_mode);
    }
    throw std::runtime_error("cannot open image file " + shown + ": " + std::strerror(error));
}

}  // namespace

std::string EscapeInvalidUtf8(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text.front());
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xf];
            text.remove_prefix(1);
        } else {
            escaped.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return escaped;
}

ImageFile::Descriptor::~Descriptor() {
    if (number >= 0) ::close(number);
}

ImageFile::ImageFile(std::string const& path, std::string shown)
    : m_descriptor{OpenWithoutBlocking(path, shown)}, m_shown(std::move(shown)) {
    struct stat status {};
    if (::fstat(m_descriptor.number, &status) != 0) throw std::runtime_error(Cause(m_shown, std::strerror(errno)));
    if (!S_ISREG(status.st_mode)) ThrowNotRegular(m_shown, status.st_mode);
    m_size = static_cast<std::uint64_t>(status.st_size);
    // A regular file is read in blocking mode: a non-blocking read could
    // report EAGAIN where a lock or a remote file system makes it wait.
    const int flags = ::fcntl(m_descriptor.number, F_GETFL);
    if (flags >= 0) ::fcntl(m_descriptor.number, F_SETFL, flags & ~O_NONBLOCK);
}

std::vector<unsigned char> ImageFile::ReadStart(std::size_t count) const {
    std::vector<unsigned char> bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got =
            ::pread(m_descriptor.number, bytes.data() + filled, count - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error(Cause(m_shown, std::strerror(errno)));
        if (got == 0) break;  // the file is shorter than it was, or than asked
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace renderer

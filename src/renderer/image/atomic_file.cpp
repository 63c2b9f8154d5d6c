/*
 * Carries out the atomic replace. WriteFileAtomically resolves a symbolic link, refuses an
 * existing target that is not a regular file, and creates an exclusive temporary beside the
 * target. It copies the old mode onto the temporary, writes and closes it, and renames it over the
 * target. Temporary unlinks the file on every early throw until Keep marks it renamed. Each
 * failure becomes a std::system_error carrying errno and the caller's path, not the resolved one.
 */
#include "image/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>

namespace renderer {

namespace {

[[noreturn]] void ThrowFileError(int error, std::string const& path, char const* what = "cannot write image file") {
    throw std::system_error(error, std::generic_category(), std::string(what) + " '" + path + "'");
}

// The file a write lands in: a symbolic link is followed, as opening the path
// for writing would.
std::string ResolvedTarget(std::string const& path) {
    struct stat link {};
    // Only a link needs resolving; a missing path or any other kind of file is returned unchanged.
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;  // a dangling link is replaced
}

std::string FolderOf(std::string const& path) {
    // Examples: 'a/b.png' gives 'a', 'b.png' gives '.' and '/b.png' gives '/'.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RandomSuffix() {
    // Seeded once per thread. The suffix only has to make name clashes unlikely, because O_EXCL in
    // Temporary catches them.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(12, '0');
    // sizeof counts the terminating null, hence the minus one, which leaves 36 symbols for each of
    // the 12 characters.
    for (char& c : suffix) c = kDigits[generator() % (sizeof kDigits - 1)];
    return suffix;
}

// Removes the temporary unless it was renamed into place.
class Temporary {
public:
    explicit Temporary(std::string const& folder) {
        // A fresh name is tried only when the last one was taken (EEXIST). Any other open error
        // stops the loop with m_fd at -1 and errno left for the caller, and so does running out of
        // the 100 attempts.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = folder + "/.save_image-" + RandomSuffix() + ".tmp";
            m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST) break;
        }
    }
    ~Temporary() {
        if (m_fd >= 0) close(m_fd);
        if (!m_kept) unlink(m_path.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return m_fd; }
    std::string const& path() const { return m_path; }
    // Closes the file; false (errno set) when the last of its data failed.
    bool Close() {
        // m_fd is cleared before closing, so the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }
    void Keep() { m_kept = true; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_kept = false;
};

bool WriteAll(int fd, unsigned char const* data, std::size_t size) {
    while (size > 0) {
        // Each write is capped at SSIZE_MAX so the count fits the signed return value; a short
        // write loops on the remainder.
        const ssize_t written = write(fd, data, size < SSIZE_MAX ? size : SSIZE_MAX);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write returning 0 sets no errno, so ENOSPC gives the caller's system_error a
            // meaningful code.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void WriteFileAtomically(std::string const& path, void const* data, std::size_t size) {
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    // The target's mode is read now so the replacement can keep it; without a target, the
    // temporary's 0666 less the umask stays.
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        ThrowFileError(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, path,
                       "cannot write an image over something that is not a regular file:");
    }
    Temporary temporary(FolderOf(target));
    if (temporary.fd() < 0) ThrowFileError(errno, path);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (exists && fchmod(temporary.fd(), existing.st_mode & 07777) != 0) ThrowFileError(errno, path);
    if (!WriteAll(temporary.fd(), static_cast<unsigned char const*>(data), size)) ThrowFileError(errno, path);
    // Closing before the rename lets a deferred write error surface while the old file is still in
    // place.
    if (!temporary.Close()) ThrowFileError(errno, path);
    // The temporary sits in the target's folder, so the rename stays on one file system and
    // replaces the target in one step.
    if (rename(temporary.path().c_str(), target.c_str()) != 0) ThrowFileError(errno, path);
    // Keep comes only after a successful rename, since the destructor would otherwise unlink the
    // temporary's name.
    temporary.Keep();
}

}  // namespace renderer

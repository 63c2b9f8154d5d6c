#pragma once

// Reading an image file safely. The path is opened once, without blocking and
// without becoming a controlling terminal, and every check runs on the open
// descriptor: a check by name and a later open by name could meet two
// different files, and a FIFO put in between blocks the open forever.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace renderer {

// `text` with every byte that is not part of well-formed UTF-8 written as
// \xNN, so that a message holding it always decodes (Python's
// backslashreplace). Never throws anything but std::bad_alloc.
std::string EscapeInvalidUtf8(std::string_view text);

// An open regular file, read from offset 0 on. Throws std::runtime_error,
// naming `shown` (the path as messages show it) and the cause, when the path
// cannot be opened or is a directory, FIFO, device or socket.
class ImageFile {
public:
    ImageFile(std::string const& path, std::string shown);

    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // The size the file had when it was opened.
    std::uint64_t Size() const { return m_size; }

    // Up to `count` bytes from the start: fewer only at the end of the file.
    std::vector<unsigned char> ReadStart(std::size_t count) const;

private:
    // Closes the descriptor however construction ends.
    struct Descriptor {
        int number = -1;
        ~Descriptor();
    };

    Descriptor m_descriptor;
    std::uint64_t m_size = 0;
    std::string m_shown;
};

}  // namespace renderer

#pragma once

// Writing a file so that readers see the old contents or the new ones, never
// a mix: the bytes go to a temporary file in the same folder, which is then
// renamed over the target. A failed write (disk full, file-size limit) leaves
// the old file as it was, and two writers to one path leave one of their
// files whole. The temporary's name is short and fixed in form, so a target
// name of up to 255 bytes (NAME_MAX) still works.

#include <cstddef>
#include <string>

namespace renderer {

// Replaces the file at `path` (through a symbolic link, the file it points to)
// with `size` bytes from `data`. A new file gets the usual mode (0666 less the
// umask), a replaced one keeps its mode. Throws std::system_error naming the
// path when the file cannot be written, or when `path` names something other
// than a regular file (a directory, device, FIFO or socket is left alone).
void WriteFileAtomically(std::string const& path, void const* data, std::size_t size);

}  // namespace renderer

#pragma once

// Checking GL allocations for GL_OUT_OF_MEMORY. Drivers may keep only the
// first error until it is read (Mesa does), so errors still pending from
// earlier calls are cleared before an allocation, or they would hide its
// failure. The checked calls go to the driver directly, never through glad's
// debug wrappers, whose error logging would read the error before we do.

#include <cstddef>
#include <string>

#include "gl/detail/gl_loader.hpp"

namespace renderer {

inline void ClearPendingGLErrors() {
    // Bounded: a lost context may report an error on every call.
    for (int i = 0; i < 8 && glad_glGetError() != GL_NO_ERROR; ++i) {
    }
}

// True when the calls since ClearPendingGLErrors ran out of memory; reads
// (and so clears) every error they left.
inline bool GLRanOutOfMemory() {
    bool out_of_memory = false;
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glad_glGetError();
        if (error == GL_NO_ERROR) break;
        out_of_memory = out_of_memory || error == GL_OUT_OF_MEMORY;
    }
    return out_of_memory;
}

inline std::string ByteCountText(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace renderer

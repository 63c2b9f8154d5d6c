#pragma once

#include <new>
#include <string>

#include "renderer/api.hpp"

namespace renderer {

// OpenGL could not allocate storage (GL_OUT_OF_MEMORY). A std::bad_alloc, so
// that Python sees MemoryError, with a message naming the object and the size.
// The object that asked keeps what it had before the request.
class KORVANE_API OutOfMemoryError : public std::bad_alloc {
public:
    explicit OutOfMemoryError(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};

}  // namespace renderer

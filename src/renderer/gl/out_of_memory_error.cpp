/*
 * An exception that owns its message text and returns it from what().
 */
#include "renderer/gl/out_of_memory_error.hpp"

#include <utility>

namespace renderer {

OutOfMemoryError::OutOfMemoryError(std::string message) : m_message(std::move(message)) {}

const char* OutOfMemoryError::what() const noexcept { return m_message.c_str(); }

}  // namespace renderer

#pragma once

#include <stdexcept>
#include <string>

namespace renderer {

// A text argument that arrived as a C string; null (None from Python) is
// refused, naming what it was for: "Shader name must not be null (None)".
inline std::string RequireText(char const* text, std::string const& what) {
    if (text == nullptr) {
        throw std::invalid_argument(what + " must not be null (None)");
    }
    return std::string(text);
}

}  // namespace renderer

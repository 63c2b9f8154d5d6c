#pragma once

#include <sstream>
#include <string>

#include "math/vector.hpp"

namespace math {

// The vector text form: "Vector4f(0.2, 0.2, 0.2, 1)". Components are widened
// to double and written as a default-configured stream writes them (like
// printf's "%g": 6 significant digits, no trailing zeros).
template <typename Vector>
std::string ToText(const char* type_name, Vector const& vector) {
    std::ostringstream out;
    out << type_name << '(';
    for (std::size_t i = 0; i < Vector::size; ++i) {
        if (i != 0) out << ", ";
        out << static_cast<double>(vector.data()[i]);
    }
    out << ')';
    return out.str();
}

inline std::string ToText(Vector2<float> const& v) { return ToText("Vector2f", v); }
inline std::string ToText(Vector3<float> const& v) { return ToText("Vector3f", v); }
inline std::string ToText(Vector4<float> const& v) { return ToText("Vector4f", v); }

}  // namespace math

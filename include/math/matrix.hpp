#pragma once

#include <cstddef>

#include "math/vector.hpp"

namespace math {

// 4x4 matrix stored column by column (element (row r, column c) at data[4c + r]),
// the layout OpenGL's matrix uploads expect.
template <typename T>
struct Matrix4 {
    T data[16]{};

    T& operator()(std::size_t row, std::size_t column) { return data[4 * column + row]; }
    const T& operator()(std::size_t row, std::size_t column) const { return data[4 * column + row]; }

    static Matrix4 Identity() {
        Matrix4 m;
        for (std::size_t i = 0; i < 4; ++i) m(i, i) = T(1);
        return m;
    }

    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
        Matrix4 out;
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c) {
                T sum{};
                for (std::size_t k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
                out(r, c) = sum;
            }
        return out;
    }
};

using Matrix4f = Matrix4<float>;

}  // namespace math

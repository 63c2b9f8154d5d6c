#pragma once

#include <cmath>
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

// Vector algebra the transforms below need.
template <typename T>
Vector3<T> operator-(Vector3<T> const& a, Vector3<T> const& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <typename T>
T Dot(Vector3<T> const& a, Vector3<T> const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <typename T>
Vector3<T> Cross(Vector3<T> const& a, Vector3<T> const& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <typename T>
Vector3<T> Normalized(Vector3<T> const& v) {
    const T length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// The view transform of an eye at `eye` looking at `target` (right-handed,
// looking down -z as OpenGL does). Degenerate input still gives a rotation:
// an eye on its target looks down -z, and an `up` that is zero or parallel to
// the line of sight is replaced by the y axis (or the z axis when looking
// along y).
template <typename T>
Matrix4<T> LookAt(Vector3<T> const& eye, Vector3<T> const& target, Vector3<T> const& up) {
    Vector3<T> forward = target - eye;
    forward = Dot(forward, forward) > T(0) ? Normalized(forward) : Vector3<T>{T(0), T(0), T(-1)};

    constexpr T kParallel = T(1e-6);
    Vector3<T> side = Cross(forward, up);
    if (Dot(side, side) <= kParallel * kParallel * Dot(up, up)) {
        side = Cross(forward, Vector3<T>{T(0), T(1), T(0)});
        if (Dot(side, side) <= kParallel * kParallel) side = Cross(forward, Vector3<T>{T(0), T(0), T(1)});
    }
    side = Normalized(side);
    const Vector3<T> true_up = Cross(side, forward);

    Matrix4<T> view = Matrix4<T>::Identity();
    const Vector3<T> rows[3] = {side, true_up, Vector3<T>{-forward.x, -forward.y, -forward.z}};
    for (std::size_t r = 0; r < 3; ++r) {
        view(r, 0) = rows[r].x;
        view(r, 1) = rows[r].y;
        view(r, 2) = rows[r].z;
        view(r, 3) = -Dot(rows[r], eye);
    }
    return view;
}

// Perspective projection to OpenGL clip space; `fov_y` is the vertical field
// of view in radians.
template <typename T>
Matrix4<T> Perspective(T fov_y, T aspect, T near_plane, T far_plane) {
    const T focal = T(1) / std::tan(fov_y / T(2));
    Matrix4<T> projection;
    projection(0, 0) = focal / aspect;
    projection(1, 1) = focal;
    projection(2, 2) = (far_plane + near_plane) / (near_plane - far_plane);
    projection(2, 3) = T(2) * far_plane * near_plane / (near_plane - far_plane);
    projection(3, 2) = T(-1);
    return projection;
}

// Orthographic projection of a view volume `width` x `height` centred on the
// line of sight, to OpenGL clip space.
template <typename T>
Matrix4<T> Orthographic(T width, T height, T near_plane, T far_plane) {
    Matrix4<T> projection = Matrix4<T>::Identity();
    projection(0, 0) = T(2) / width;
    projection(1, 1) = T(2) / height;
    projection(2, 2) = T(-2) / (far_plane - near_plane);
    projection(2, 3) = -(far_plane + near_plane) / (far_plane - near_plane);
    return projection;
}

}  // namespace math

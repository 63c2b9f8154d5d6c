/*
 * Vectors of 2, 3 and 4 components whose data() exposes the members as one array starting at x;
 * the Python bindings index, pickle and share buffers through it, with size as the bound.
 */
#pragma once

#include <cstddef>

namespace math {

// Plain vector values: components stored in order, no padding.
template <typename T>
struct Vector2 {
    T x{}, y{};
    static constexpr std::size_t size = 2;
    // Indexing data() past x assumes the members sit next to each other without padding, which the
    // static_assert below checks for Vector4<float>.
    T* data() { return &x; }
    const T* data() const { return &x; }
    // Components compare exactly: 0 and -0 are equal, and a NaN component makes a vector unequal
    // to itself.
    friend bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

template <typename T>
struct Vector3 {
    T x{}, y{}, z{};
    static constexpr std::size_t size = 3;
    T* data() { return &x; }
    const T* data() const { return &x; }
    friend bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
};

template <typename T>
struct Vector4 {
    T x{}, y{}, z{}, w{};
    static constexpr std::size_t size = 4;
    T* data() { return &x; }
    const T* data() const { return &x; }
    friend bool operator==(const Vector4& a, const Vector4& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
};

static_assert(sizeof(Vector4<float>) == 4 * sizeof(float), "vectors must be tightly packed");

using Vector2f = Vector2<float>;
using Vector3f = Vector3<float>;
using Vector4f = Vector4<float>;

}  // namespace math

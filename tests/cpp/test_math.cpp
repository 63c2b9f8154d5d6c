// The camera transforms against matrices worked out by hand.

#include <catch2/catch.hpp>

#include <cmath>
#include <cstddef>

#include "math/matrix.hpp"

namespace {

using math::Matrix4f;
using Vector3f = math::Vector3<float>;

// Tests compare with margins, so this precision suffices.
constexpr float kPi = 3.14159265358979f;

// Rows as written on paper; Matrix4 stores columns.
Matrix4f FromRows(float const (&rows)[4][4]) {
    // m(r, c) addresses row r and column c whatever the storage order.
    Matrix4f m;
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c) m(r, c) = rows[r][c];
    return m;
}

void RequireNear(Matrix4f const& actual, Matrix4f const& expected) {
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c) {
            INFO("element (" << r << ", " << c << ")");
            // An absolute margin, since many expected entries are exactly 0 where a relative
            // tolerance would demand an exact match.
            REQUIRE(actual(r, c) == Approx(expected(r, c)).margin(1e-6));
        }
}

// The point `m` maps (x, y, z, 1) to, after the perspective divide.
Vector3f Transform(Matrix4f const& m, Vector3f p) {
    float out[4];
    // The point is taken as a column vector with w = 1, and each output is then divided by the
    // fourth component.
    for (std::size_t r = 0; r < 4; ++r) out[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

}  // namespace

TEST_CASE("Matrix4 stores columns and multiplies rows by columns") {
    const Matrix4f m = FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    // Column-major storage puts (r, c) at data[c*4 + r], so (1, 0) is data[1] and (0, 1) is
    // data[4].
    REQUIRE(m.data[1] == 5);  // (row 1, column 0)
    REQUIRE(m.data[4] == 2);  // (row 0, column 1)
    RequireNear(m * Matrix4f::Identity(), m);
    const Matrix4f square = m * m;
    REQUIRE(square(0, 0) == 90);   // 1*1 + 2*5 + 3*9 + 4*13
    REQUIRE(square(3, 2) == 542);  // 13*3 + 14*7 + 15*11 + 16*15
}

TEST_CASE("LookAt of an eye on +z looking at the origin is a translation") {
    // The eye at z = 5 with the world axes unchanged, so the view only moves the world by -5 along
    // z.
    const Matrix4f view = math::LookAt(Vector3f{0, 0, 5}, Vector3f{0, 0, 0}, Vector3f{0, 1, 0});
    RequireNear(view, FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5}, {0, 0, 0, 1}}));
}

TEST_CASE("LookAt of an eye on +x looking at a target turns the world a quarter") {
    const Matrix4f view = math::LookAt(Vector3f{3, 1, 0}, Vector3f{0, 1, 0}, Vector3f{0, 2, 0});
    // Forward is -x, so the side axis is forward x up = -z, up stays +y and the back axis is +x.
    RequireNear(view, FromRows({{0, 0, -1, 0}, {0, 1, 0, -1}, {1, 0, 0, -3}, {0, 0, 0, 1}}));
    // The target must land straight ahead at distance 3, i.e. (0, 0, -3), although up has length
    // 2.
    const Vector3f target_in_view = Transform(view, Vector3f{0, 1, 0});
    REQUIRE(target_in_view.x == Approx(0).margin(1e-6));
    REQUIRE(target_in_view.y == Approx(0).margin(1e-6));
    REQUIRE(target_in_view.z == Approx(-3));
}

// For each degenerate case the three rows of the upper-left 3x3 block must be finite unit vectors
// at right angles: the dot of rows a and b is 1 when a equals b and 0 otherwise.
TEST_CASE("LookAt stays a rotation for degenerate input") {
    struct Row {
        const char* what;
        Vector3f eye, target, up;
    };
    const Row rows[] = {
        {"eye on its target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        {"up along the line of sight", {0, 0, 0}, {0, 5, 0}, {0, 1, 0}},
        {"zero up", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}},
        {"up opposite the line of sight", {0, 0, 0}, {0, 0, -1}, {0, 0, 2}},
    };
    for (Row const& row : rows) {
        INFO(row.what);
        const Matrix4f view = math::LookAt(row.eye, row.target, row.up);
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b) {
                float dot = 0;
                for (std::size_t k = 0; k < 3; ++k) dot += view(a, k) * view(b, k);
                REQUIRE(std::isfinite(dot));
                REQUIRE(dot == Approx(a == b ? 1.0f : 0.0f).margin(1e-5));
            }
        }
    }
}

TEST_CASE("Perspective matches the matrix of a 90 degree frustum") {
    // With aspect 2 the x scale is focal / aspect = 1 / 2 = 0.5.
    const Matrix4f projection = math::Perspective(kPi / 2, 2.0f, 1.0f, 3.0f);
    // focal 1; (f + n) / (n - f) = -2; 2fn / (n - f) = -3.
    RequireNear(projection, FromRows({{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}}));
}

TEST_CASE("Perspective maps the near and far planes to -1 and +1") {
    const Matrix4f projection = math::Perspective(kPi / 3, 16.0f / 9.0f, 0.1f, 100.0f);
    // Points on the near plane (z = -0.1) and far plane (z = -100) land on depth -1 and +1 after
    // the divide.
    REQUIRE(Transform(projection, Vector3f{0, 0, -0.1f}).z == Approx(-1).margin(1e-4));
    REQUIRE(Transform(projection, Vector3f{0, 0, -100}).z == Approx(1).margin(1e-4));
    // The top edge of the near plane lands on y = 1.
    const float top = 0.1f * std::tan(kPi / 6);
    REQUIRE(Transform(projection, Vector3f{0, top, -0.1f}).y == Approx(1).margin(1e-4));
}

TEST_CASE("Orthographic maps its box onto the clip cube") {
    const Matrix4f projection = math::Orthographic(4.0f, 2.0f, 1.0f, 5.0f);
    // The expected matrix scales x by 2/4 and y by 2/2; depth takes -2/(5-1) = -0.5 and
    // -(5+1)/(5-1) = -1.5.
    RequireNear(projection, FromRows({{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -0.5f, -1.5f}, {0, 0, 0, 1}}));
    // At z = -5, depth becomes -0.5 * -5 - 1.5 = 1, the far face of the cube.
    const Vector3f corner = Transform(projection, Vector3f{2, -1, -5});
    REQUIRE(corner.x == Approx(1));
    REQUIRE(corner.y == Approx(-1));
    REQUIRE(corner.z == Approx(1));
}

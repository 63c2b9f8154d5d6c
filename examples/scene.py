"""What the examples share: the cube, its shaders, matrices built with NumPy, and the draw step.

Matrices are written row by row, as in a maths text; Program.SetMat4 hands them to GL
in the column order it expects. Drawing, render state and texture units come from
renderer_draw: no second GL library is needed.
"""

import math

import numpy as np
from numpy.typing import ArrayLike, NDArray

import renderer_bindings as rb
import renderer_draw as rd

VERTEX_SHADER = """
#version 330 core
in vec3 a_position;  // matched to the buffer layout's names by rd.link_attributes
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    v_normal = mat3(u_model) * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_projection * u_model * vec4(a_position, 1.0);
}
"""

FRAGMENT_SHADER = """
#version 330 core
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec3 u_light_direction;
uniform vec4 u_tint;
out vec4 color;
void main() {
    float diffuse = max(dot(normalize(v_normal), -u_light_direction), 0.0);
    vec3 albedo = texture(u_texture, v_uv).rgb * u_tint.rgb;
    color = vec4(albedo * (0.25 + 0.75 * diffuse), 1.0);
}
"""


# ---------------------------------------------------------------- geometry and matrices (NumPy, row-major)


def cube() -> tuple[NDArray[np.float32], NDArray[np.uint32]]:
    """24 vertices (position, normal, uv) and 36 indices: each face has its own normal."""
    faces = [  # normal, u axis, v axis
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
        ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
        ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
    ]
    vertices: list[list[float]] = []
    indices: list[int] = []
    for face, axes in enumerate(faces):
        n, u, v = (np.array(a, np.float32) for a in axes)
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            position = 0.5 * (n + su * u + sv * v)
            vertices.append([*position, *n, (su + 1) / 2, (sv + 1) / 2])
        base = 4 * face
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return np.array(vertices, np.float32), np.array(indices, np.uint32)


def perspective(fov_degrees: float, aspect: float, near: float, far: float) -> NDArray[np.float32]:
    f = 1.0 / math.tan(math.radians(fov_degrees) / 2)
    return np.array(
        [
            [f / aspect, 0, 0, 0],
            [0, f, 0, 0],
            [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
            [0, 0, -1, 0],
        ],
        np.float32,
    )


def look_at(eye: ArrayLike, target: ArrayLike, up: ArrayLike) -> NDArray[np.float32]:
    position, centre, up_hint = (np.asarray(a, np.float32) for a in (eye, target, up))
    forward = (centre - position) / np.linalg.norm(centre - position)
    side = np.cross(forward, up_hint)
    side /= np.linalg.norm(side)
    true_up = np.cross(side, forward)
    view = np.identity(4, np.float32)
    view[0, :3], view[1, :3], view[2, :3] = side, true_up, -forward
    view[:3, 3] = -view[:3, :3] @ position
    return view


def rotation(angle_y: float, angle_x: float) -> NDArray[np.float32]:
    cy, sy, cx, sx = math.cos(angle_y), math.sin(angle_y), math.cos(angle_x), math.sin(angle_x)
    about_y = np.array([[cy, 0, sy, 0], [0, 1, 0, 0], [-sy, 0, cy, 0], [0, 0, 0, 1]], np.float32)
    about_x = np.array([[1, 0, 0, 0], [0, cx, -sx, 0], [0, sx, cx, 0], [0, 0, 0, 1]], np.float32)
    return about_y @ about_x


def checkerboard(size: int = 64, squares: int = 8) -> NDArray[np.uint8]:
    cells = (np.indices((size, size)) // (size // squares)).sum(axis=0) % 2
    image = np.empty((size, size, 3), np.uint8)
    image[cells == 0] = (240, 170, 40)
    image[cells == 1] = (250, 230, 180)
    return image


def cube_vertex_array(program: rb.Program) -> rb.VertexArray:
    """The cube uploaded into a vertex array whose attributes are linked to `program` by name."""
    vertices, indices = cube()
    layout = rb.BufferLayout(
        [
            ["a_position", rb.ElementType.FLOAT_3, False],
            ["a_normal", rb.ElementType.FLOAT_3, False],
            ["a_uv", rb.ElementType.FLOAT_2, False],
        ]
    )
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    vertex_array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, indices))
    rd.link_attributes(vertex_array, program)
    return vertex_array


def draw_cube(
    program: rb.Program,
    vertex_array: rb.VertexArray,
    texture: rb.Texture,
    model: NDArray[np.float32],
    view_projection: NDArray[np.float32],
) -> None:
    rd.set_depth_test(True)
    program.Bind()
    program.SetMat4("u_model", model)
    program.SetMat4("u_view_projection", view_projection)
    program.SetVec3("u_light_direction", np.array([-0.4, -0.5, -0.77], np.float32))
    program.SetVec4("u_tint", [1.0, 1.0, 1.0, 1.0])
    program.SetInt("u_texture", 0)
    rd.bind_texture(texture, 0)
    rd.draw(vertex_array)  # indexed: all 36 indices of the cube

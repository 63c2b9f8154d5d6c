"""What the examples share: the cube, its shaders, matrices built with NumPy, a PNG writer, and the
few draw calls a script makes itself through the system GL.

Matrices are written row by row, as in a maths text; Program.SetMat4 hands them to GL
in the column order it expects.
"""

import ctypes
import ctypes.util
import math
import struct
import zlib

import numpy as np

import renderer_bindings as rb

VERTEX_SHADER = """
#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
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


def cube():
    """24 vertices (position, normal, uv) and 36 indices: each face has its own normal."""
    faces = [  # normal, u axis, v axis
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
        ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
        ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
    ]
    vertices, indices = [], []
    for face, (normal, u, v) in enumerate(faces):
        n, u, v = (np.array(a, np.float32) for a in (normal, u, v))
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            position = 0.5 * (n + su * u + sv * v)
            vertices.append([*position, *n, (su + 1) / 2, (sv + 1) / 2])
        base = 4 * face
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return np.array(vertices, np.float32), np.array(indices, np.uint32)


def perspective(fov_degrees, aspect, near, far):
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


def look_at(eye, target, up):
    eye, target, up = (np.asarray(a, np.float32) for a in (eye, target, up))
    forward = (target - eye) / np.linalg.norm(target - eye)
    side = np.cross(forward, up)
    side /= np.linalg.norm(side)
    true_up = np.cross(side, forward)
    view = np.identity(4, np.float32)
    view[0, :3], view[1, :3], view[2, :3] = side, true_up, -forward
    view[:3, 3] = -view[:3, :3] @ eye
    return view


def rotation(angle_y, angle_x):
    cy, sy, cx, sx = math.cos(angle_y), math.sin(angle_y), math.cos(angle_x), math.sin(angle_x)
    about_y = np.array([[cy, 0, sy, 0], [0, 1, 0, 0], [-sy, 0, cy, 0], [0, 0, 0, 1]], np.float32)
    about_x = np.array([[1, 0, 0, 0], [0, cx, -sx, 0], [0, sx, cx, 0], [0, 0, 0, 1]], np.float32)
    return about_y @ about_x


def checkerboard(size=64, squares=8):
    cells = (np.indices((size, size)) // (size // squares)).sum(axis=0) % 2
    image = np.empty((size, size, 3), np.uint8)
    image[cells == 0] = (240, 170, 40)
    image[cells == 1] = (250, 230, 180)
    return image


# ---------------------------------------------------------------- output


def write_png(path, rgba):
    """A minimal PNG writer (8-bit RGBA), so the demo needs no imaging library."""
    height, width, _ = rgba.shape
    raw = b"".join(b"\x00" + rgba[row].tobytes() for row in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(
        b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    )


class SystemGL:
    """The few GL calls the demo makes itself, from the system's libOpenGL."""

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("OpenGL") or "libOpenGL.so.0")

    def draw_indexed_triangles(self, count):
        self.lib.glEnable(0x0B71)  # GL_DEPTH_TEST
        self.lib.glDrawElements(0x0004, count, 0x1405, None)  # GL_TRIANGLES, GL_UNSIGNED_INT

    def read_frame(self, width, height):
        pixels = np.empty((height, width, 4), np.uint8)
        self.lib.glReadPixels(0, 0, width, height, 0x1908, 0x1401, pixels.ctypes.data_as(ctypes.c_void_p))
        return pixels[::-1].copy()  # GL's rows run bottom to top


def cube_vertex_array():
    """The cube uploaded into a vertex array, with its index count."""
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
    return vertex_array, len(indices)


def draw_cube(program, vertex_array, index_count, texture, model, view_projection, gl):
    program.Bind()
    program.SetMat4("u_model", model)
    program.SetMat4("u_view_projection", view_projection)
    program.SetVec3("u_light_direction", np.array([-0.4, -0.5, -0.77], np.float32))
    program.SetVec4("u_tint", [1.0, 1.0, 1.0, 1.0])
    program.SetInt("u_texture", 0)
    texture.Bind()
    vertex_array.Bind()
    gl.draw_indexed_triangles(index_count)

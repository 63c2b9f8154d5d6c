"""Whole scenes drawn with the system GL on the module's context, checked pixel by pixel.

Each scene is drawn twice: through PyOpenGL, and through ctypes on the GL function
pointers that renderer_bindings exports (the table the renderer itself uses).
Expected colours are computed from the scene's inputs.
"""

import ctypes

import numpy as np
import pytest

import renderer_bindings as rb
from conftest import has_display

SIZE = 64
CLEAR = np.array([0.1, 0.2, 0.3, 1.0], np.float32)
TOLERANCE = 3  # levels out of 255

GL_TRIANGLES, GL_UNSIGNED_INT, GL_DEPTH_TEST = 0x0004, 0x1405, 0x0B71
GL_RGBA, GL_UNSIGNED_BYTE = 0x1908, 0x1401


class PyOpenGLCalls:
    def __init__(self):
        from OpenGL import GL

        self.GL = GL

    def enable(self, cap):
        self.GL.glEnable(cap)

    def disable(self, cap):
        self.GL.glDisable(cap)

    def draw_elements(self, count, instances=1):
        self.GL.glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, None, instances)

    def read_pixels(self):
        data = self.GL.glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE)
        return np.frombuffer(data, np.uint8).reshape(SIZE, SIZE, 4)


class ExportedTableCalls:
    """GL through glad's function table exported by the renderer_bindings extension."""

    def __init__(self):
        lib = ctypes.CDLL(rb.__file__)

        def entry(name, *argtypes):
            address = ctypes.c_void_p.in_dll(lib, f"glad_{name}").value
            assert address, f"glad_{name} is not loaded"
            return ctypes.CFUNCTYPE(None, *argtypes)(address)

        u, i, p = ctypes.c_uint, ctypes.c_int, ctypes.c_void_p
        self._enable = entry("glEnable", u)
        self._disable = entry("glDisable", u)
        self._draw = entry("glDrawElementsInstanced", u, i, u, p, i)
        self._read = entry("glReadPixels", i, i, i, i, u, u, p)

    def enable(self, cap):
        self._enable(cap)

    def disable(self, cap):
        self._disable(cap)

    def draw_elements(self, count, instances=1):
        self._draw(GL_TRIANGLES, count, GL_UNSIGNED_INT, None, instances)

    def read_pixels(self):
        pixels = np.zeros((SIZE, SIZE, 4), np.uint8)
        self._read(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.ctypes.data)
        return pixels


@pytest.fixture(scope="module", params=["egl", "glfw"])
def window(request):
    if request.param == "glfw":
        if not has_display():
            pytest.skip("no display (run under xvfb-run)")
        window = rb.Window(SIZE, SIZE, rb.WindowBackend.TYPE_GLFW)
    else:
        window = rb.Window(SIZE, SIZE, rb.WindowBackend.TYPE_EGL)
    window.SetClearColor(CLEAR)
    return window


@pytest.fixture(params=["pyopengl", "exported"])
def draw(request, window):
    window.Begin()
    calls = PyOpenGLCalls() if request.param == "pyopengl" else ExportedTableCalls()
    yield calls
    calls.disable(GL_DEPTH_TEST)
    window.End()


def to_bytes(color):
    """RGBA bytes of an RGB or RGBA colour in [0, 1]; RGB is opaque."""
    rgba = np.append(np.asarray(color, np.float64), 1.0)[:4]
    return np.round(rgba * 255)


def assert_pixel(pixels, x, y, color):
    """`x`, `y` in pixels from the bottom-left corner, as GL reads them."""
    got = pixels[y, x].astype(np.float64)
    assert np.abs(got - to_bytes(color)).max() <= TOLERANCE, f"pixel ({x}, {y}) is {got}, expected {to_bytes(color)}"


def program(vertex, fragment):
    p = rb.Program("scene", vertex, fragment)
    assert p.linked
    return p


def vertex_array(layout, data, indices, instanced=()):
    vao = rb.VertexArray()
    vao.AddVertexBuffer(rb.VertexBuffer(rb.BufferLayout(layout), rb.BufferUsage.STATIC, data))
    for instance_layout, instance_data in instanced:
        buffer = rb.VertexBuffer(rb.BufferLayout(instance_layout), rb.BufferUsage.STATIC, instance_data)
        vao.AddVertexBuffer(buffer, is_instanced=True)
    vao.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.asarray(indices, np.uint32)))
    return vao


# ---------------------------------------------------------------- an indexed, textured quad moved by SetMat4

QUAD_VS = """#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 u_transform;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_transform * vec4(a_position, 0.0, 1.0); }
"""
QUAD_FS = """#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 color;
void main() { color = texture(u_texture, v_uv); }
"""
# 2 x 2 texels, rows top to bottom as in an image file.
TEXELS = np.array([[[255, 0, 0, 255], [0, 255, 0, 255]], [[0, 0, 255, 255], [255, 255, 0, 255]]], np.uint8)


def test_textured_quad_with_a_transform(draw):
    quad = np.array([[-1, -1, 0, 0], [1, -1, 1, 0], [1, 1, 1, 1], [-1, 1, 0, 1]], np.float32)
    vao = vertex_array([["a_position", rb.ElementType.FLOAT_2, False], ["a_uv", rb.ElementType.FLOAT_2, False]],
                       quad, [0, 1, 2, 0, 2, 3])  # fmt: skip
    texture = rb.Texture(rb.TextureData(TEXELS))
    texture.min_filter = rb.TextureFilter.NEAREST
    texture.mag_filter = rb.TextureFilter.NEAREST
    # Half size, moved right by half the viewport: written row by row, as in a maths text.
    transform = np.array([[0.5, 0, 0, 0.5], [0, 0.5, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], np.float32)

    shader = program(QUAD_VS, QUAD_FS)
    shader.Bind()
    shader.SetMat4("u_transform", transform)
    shader.SetInt("u_texture", 0)
    texture.Bind()
    vao.Bind()
    draw.draw_elements(6)
    pixels = draw.read_pixels()

    # The quad spans x in [0, 1] and y in [-0.5, 0.5] in clip space: pixels 32..63 by 16..47.
    # Texture row 0 (the image's top) sits at v = 0, the quad's bottom edge.
    assert_pixel(pixels, 40, 20, TEXELS[0, 0] / 255)  # bottom left: red
    assert_pixel(pixels, 56, 20, TEXELS[0, 1] / 255)  # bottom right: green
    assert_pixel(pixels, 40, 44, TEXELS[1, 0] / 255)  # top left: blue
    assert_pixel(pixels, 56, 44, TEXELS[1, 1] / 255)  # top right: yellow
    for x, y in [(8, 32), (40, 4), (40, 60)]:
        assert_pixel(pixels, x, y, CLEAR)


# ---------------------------------------------------------------- instancing with integer attributes

INSTANCED_VS = """#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in ivec2 a_cell;
layout(location = 2) in vec3 a_color;
flat out vec3 v_color;
void main() {
    v_color = a_color;
    vec2 origin = vec2(a_cell) * 0.5 - 1.0;   // a 4 x 4 grid over clip space
    gl_Position = vec4(origin + a_corner * 0.5, 0.0, 1.0);
}
"""
FLAT_FS = """#version 330 core
flat in vec3 v_color;
out vec4 color;
void main() { color = vec4(v_color, 1.0); }
"""


def test_instanced_cells_with_integer_attributes(draw):
    corners = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], np.float32)
    cells = np.array([[0, 0], [3, 0], [1, 2], [2, 3]], np.int32)
    colors = np.array([[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1]], np.float32)
    # Integers travel in a float32 buffer bit for bit, and reach the shader through the integer path.
    cell_bits = cells.view(np.float32)
    vao = vertex_array(
        [["a_corner", rb.ElementType.FLOAT_2, False]],
        corners,
        [0, 1, 2, 0, 2, 3],
        instanced=[
            ([["a_cell", rb.ElementType.INT_2, False]], cell_bits),
            ([["a_color", rb.ElementType.FLOAT_3, False]], colors),
        ],
    )
    shader = program(INSTANCED_VS, FLAT_FS)
    shader.Bind()
    vao.Bind()
    draw.draw_elements(6, instances=len(cells))
    pixels = draw.read_pixels()

    cell_pixels = SIZE // 4
    for (cx, cy), color in zip(cells, colors):
        assert_pixel(pixels, cx * cell_pixels + cell_pixels // 2, cy * cell_pixels + cell_pixels // 2, color)
    assert_pixel(pixels, 1 * cell_pixels + 8, 1 * cell_pixels + 8, CLEAR)  # a cell no instance covers


# ---------------------------------------------------------------- depth test

DEPTH_VS = """#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_color;
flat out vec3 v_color;
void main() { v_color = a_color; gl_Position = vec4(a_position, 1.0); }
"""


def test_depth_test_keeps_the_nearer_triangle(draw):
    near, far = [0.9, 0.3, 0.1], [0.1, 0.8, 0.4]
    triangles = np.array(
        [
            # the near one is drawn first, over the left part of the view
            [-1, -1, -0.5, *near], [0.5, -1, -0.5, *near], [-1, 1, -0.5, *near],
            # the far one second, over the whole view
            [-1, -1, 0.5, *far], [3, -1, 0.5, *far], [-1, 3, 0.5, *far],
        ],
        np.float32,
    )  # fmt: skip
    vao = vertex_array(
        [["a_position", rb.ElementType.FLOAT_3, False], ["a_color", rb.ElementType.FLOAT_3, False]],
        triangles,
        [0, 1, 2, 3, 4, 5],
    )
    shader = program(DEPTH_VS, FLAT_FS)
    shader.Bind()
    vao.Bind()
    draw.enable(GL_DEPTH_TEST)
    draw.draw_elements(6)
    pixels = draw.read_pixels()

    assert_pixel(pixels, 8, 8, near)  # both cover it: the nearer wins although drawn first
    assert_pixel(pixels, 56, 56, far)  # only the far one covers it

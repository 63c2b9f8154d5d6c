"""What the renderer_draw tests share: a flat-colour program, and a prelude for child processes that makes
PyOpenGL and ctypes unimportable, so that what runs after it shows a frame needs no second GL library, and a
rectangle to draw with them; a program that shows one input's value as a colour over a whole target."""

import numpy as np

import renderer_bindings as rb

FLAT_VERTEX = """#version 330 core
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
"""
FLAT_FRAGMENT = """#version 330 core
uniform vec4 u_color;
out vec4 color;
void main() { color = u_color; }
"""

WITHOUT_OTHER_GL = """
import sys

class RefuseOtherGL:
    def find_spec(self, name, path=None, target=None):
        if name.split(".")[0] in ("OpenGL", "ctypes", "_ctypes"):
            raise ImportError(f"{name} is blocked: a frame must need no second GL library")

sys.meta_path.insert(0, RefuseOtherGL())
"""


def quad(z=0.0, x0=-1.0, y0=-1.0, x1=1.0, y1=1.0):
    """A rectangle in clip space at depth z, as a vertex array linked to the flat program."""
    vertices = np.array([[x0, y0, z], [x1, y0, z], [x1, y1, z], [x0, y1, z]], np.float32)
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    return array


# One triangle over the whole target.
COVER = np.array([[-1, -1], [3, -1], [-1, 3]], np.float32)

# Every vertex reads the same value of a_value, so each pixel shows the colour made of it.
VALUE_VERTEX = """#version 330 core
in vec2 a_corner;
in {glsl} a_value;
out vec4 v_color;
void main() {{
    gl_Position = vec4(a_corner, 0.0, 1.0);
    v_color = vec4({color}, 1.0);
}}
"""
PASS_FRAGMENT = """#version 330 core
in vec4 v_color;
out vec4 color;
void main() { color = v_color; }
"""


def float_target(size):
    """An rgba32f render target cleared to opaque black, so that colours read back exactly."""
    import renderer_draw as rd

    target = rd.RenderTarget(size, size, color_format="rgba32f")
    target.clear_color = [0.0, 0.0, 0.0, 1.0]
    return target

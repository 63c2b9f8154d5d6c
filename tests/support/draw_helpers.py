"""What the renderer_draw tests share: a flat-colour program, and a prelude for child processes that makes
PyOpenGL and ctypes unimportable, so that what runs after it shows a frame needs no second GL library, and a
rectangle to draw with them."""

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

"""What the renderer_draw tests share: a flat-colour program, and a prelude for child processes that makes
PyOpenGL and ctypes unimportable, so that what runs after it shows a frame needs no second GL library."""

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

"""Renders one headless frame with the installed package and reports its digest (run by scripts/wheels.sh).

    python render_frame.py OUT.png

Draws the examples' textured, lit cube into a 4x multisampled offscreen target on a headless EGL
context, writes the frame to OUT.png and prints one line: the SHA-256 of the frame's raw RGBA pixels,
then which interpreter, NumPy and module drew it. Frames drawn by different builds of the same
sources on the same driver must have the same digest.
"""

import hashlib
import importlib.metadata
import math
import pathlib
import platform
import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "examples"))
from scene import FRAGMENT_SHADER, VERTEX_SHADER, checkerboard, cube_vertex_array, draw_cube  # noqa: E402

SIZE = 128
Matrix = list[list[float]]


# The matrices are multiplied in Python floats, not by NumPy (whose BLAS differs between
# versions), so every interpreter and NumPy hands the shaders the same bits.
def multiply(a: Matrix, b: Matrix) -> Matrix:
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def model() -> Matrix:
    cy, sy, cx, sx = math.cos(math.pi / 5), math.sin(math.pi / 5), math.cos(0.5), math.sin(0.5)
    about_y = [[cy, 0, sy, 0], [0, 1, 0, 0], [-sy, 0, cy, 0], [0, 0, 0, 1]]
    about_x = [[1, 0, 0, 0], [0, cx, -sx, 0], [0, sx, cx, 0], [0, 0, 0, 1]]
    return multiply(about_y, about_x)


def view_projection() -> Matrix:
    """A 45-degree perspective from three units in front of the cube, looking at its centre."""
    f, near, far = 1.0 / math.tan(math.radians(45.0) / 2), 0.1, 100.0
    projection = [[f, 0, 0, 0], [0, f, 0, 0], [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)]]
    view = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, -3], [0, 0, 0, 1]]
    return multiply(projection + [[0, 0, -1, 0]], view)


def render() -> np.ndarray:
    window = rb.Window(SIZE, SIZE, rb.WindowBackend.TYPE_EGL)
    target = rd.RenderTarget(SIZE, SIZE, samples=4)
    target.clear_color = np.array([0.08, 0.09, 0.12, 1.0], np.float32)
    program = rb.Program("cube", VERTEX_SHADER, FRAGMENT_SHADER)
    if not program.linked:
        raise RuntimeError(f"the cube's shaders did not link:\n{rd.info_log(program)}")
    vertex_array = cube_vertex_array(program)
    texture = rb.Texture(rb.TextureData(checkerboard()))
    window.Begin()
    with target:
        draw_cube(program, vertex_array, texture, np.float32(model()), np.float32(view_projection()))
    window.End()
    return target.read()


def main() -> None:
    out = pathlib.Path(sys.argv[1])
    pixels = render()
    if pixels.shape != (SIZE, SIZE, 4) or len(np.unique(pixels.reshape(-1, 4), axis=0)) < 16:
        raise RuntimeError(f"the frame is not a drawn cube: shape {pixels.shape}")
    rd.save_image(out, pixels)
    digest = hashlib.sha256(np.ascontiguousarray(pixels).tobytes()).hexdigest()
    print(
        f"{digest} CPython {platform.python_version()}, NumPy {np.__version__}, "
        f"renderer_bindings {importlib.metadata.version('renderer_bindings')} from {pathlib.Path(rb.__file__).name}"
    )


if __name__ == "__main__":
    main()

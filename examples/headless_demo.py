"""Render a textured, lit, rotating cube headless into a multisampled target and write the frames as PNG files.

Needs no display: the window is a headless EGL context, and each frame is drawn into an offscreen
4x MSAA render target. Frames and a contact sheet are written to out/ (or the folder given as the
first argument).
"""

import math
import os
import sys
from pathlib import Path

import numpy as np
from numpy.typing import NDArray

import renderer_bindings as rb
import renderer_draw as rd
import zentrova
from scene import FRAGMENT_SHADER, VERTEX_SHADER, checkerboard, cube_vertex_array, draw_cube, rotation

SIZE = 256
FRAMES = 8
SAMPLES = 4
CLEAR_COLOR = (0.08, 0.09, 0.12, 1.0)


def camera() -> rb.Camera:
    """A perspective camera three units in front of the cube; renderer_draw gives its matrices."""
    projection = rb.ProjectionData()
    projection.fov, projection.aspect, projection.near, projection.far = 45.0, 1.0, 0.1, 100.0
    return rb.Camera(zentrova.Vector3f(0, 0, 3), zentrova.Vector3f(0, 0, 0), zentrova.Vector3f(0, 1, 0), projection)


def main(out_dir: str | os.PathLike[str] = "out") -> None:
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)

    window = rb.Window(SIZE, SIZE, rb.WindowBackend.TYPE_EGL)  # the OpenGL context
    target = rd.RenderTarget(SIZE, SIZE, samples=SAMPLES)
    target.clear_color = np.array(CLEAR_COLOR, np.float32)

    program = rb.Program("cube", VERTEX_SHADER, FRAGMENT_SHADER)
    if not program.linked:
        sys.exit(f"the cube's shaders did not link:\n{rd.info_log(program)}")
    vertex_array = cube_vertex_array(program)
    texture = rb.Texture(rb.TextureData(checkerboard()))
    eye = camera()
    view_projection = rd.projection_matrix(eye) @ rd.view_matrix(eye)

    frames: list[NDArray[np.uint8]] = []
    pixels = np.empty((SIZE, SIZE, 4), np.uint8)  # reused: read_into allocates nothing
    for frame in range(FRAMES):
        model = rotation(2 * math.pi * frame / FRAMES, 0.5)
        window.Begin()
        with target:  # binds the target, clears it; leaving resolves the samples
            draw_cube(program, vertex_array, texture, model, view_projection)
        window.End()
        target.read_into(pixels)
        rd.save_image(out / f"frame_{frame:02d}.png", pixels)
        frames.append(pixels.copy())

    sheet = np.concatenate([np.concatenate(frames[row * 4 : row * 4 + 4], axis=1) for row in range(FRAMES // 4)])
    rd.save_image(out / "contact_sheet.png", sheet)
    print(f"wrote {FRAMES} frames ({SAMPLES}x MSAA) and a contact sheet to {out.resolve()}/")


if __name__ == "__main__":
    main(*sys.argv[1:])

"""Render a textured, lit, rotating cube headless and write the frames as PNG files.

Needs no display: the window is a headless EGL context. Frames and a contact sheet
are written to out/ (or the folder given as the first argument).
"""

import math
import sys
from pathlib import Path

import numpy as np

import renderer_bindings as rb
import scene

SIZE = 256
FRAMES = 8
CLEAR_COLOR = (0.08, 0.09, 0.12, 1.0)


def main(out_dir="out"):
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)

    window = rb.Window(SIZE, SIZE, rb.WindowBackend.TYPE_EGL)
    window.SetClearColor(np.array(CLEAR_COLOR, np.float32))
    gl = scene.SystemGL()

    program = rb.Program("cube", scene.VERTEX_SHADER, scene.FRAGMENT_SHADER)
    if not program.linked:
        sys.exit("the cube's shaders did not link (see the log above)")
    vertex_array, index_count = scene.cube_vertex_array()
    texture = rb.Texture(rb.TextureData(scene.checkerboard()))
    view_projection = scene.perspective(45.0, 1.0, 0.1, 100.0) @ scene.look_at([0, 0, 3], [0, 0, 0], [0, 1, 0])

    frames = []
    for frame in range(FRAMES):
        model = scene.rotation(2 * math.pi * frame / FRAMES, 0.5)
        window.Begin()
        scene.draw_cube(program, vertex_array, index_count, texture, model, view_projection, gl)
        pixels = gl.read_frame(SIZE, SIZE)
        window.End()
        scene.write_png(out / f"frame_{frame:02d}.png", pixels)
        frames.append(pixels)

    sheet = np.concatenate([np.concatenate(frames[row * 4 : row * 4 + 4], axis=1) for row in range(FRAMES // 4)])
    scene.write_png(out / "contact_sheet.png", sheet)
    print(f"wrote {FRAMES} frames and a contact sheet to {out.resolve()}/")


if __name__ == "__main__":
    main(*sys.argv[1:])

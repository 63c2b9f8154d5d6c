"""The examples run as they stand, without PyOpenGL or ctypes, and the demo's frames show the scene."""

import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from conftest import needs_display
from draw_helpers import WITHOUT_OTHER_GL

EXAMPLES = Path(__file__).resolve().parent.parent / "examples"
CLEAR = np.round(np.array([0.08, 0.09, 0.12]) * 255)


# Runs an example as `python examples/<script> ...` would, in an interpreter where PyOpenGL and ctypes
# cannot be imported: renderer_bindings and renderer_draw are all a frame needs.
RUN_EXAMPLE = """
import runpy
script = sys.argv[1]
sys.path.insert(0, str(__import__("pathlib").Path(script).parent))
sys.argv = sys.argv[1:]
runpy.run_path(script, run_name="__main__")
"""

# Dask loads ctypes for its own needs (not for GL): the batch example runs with PyOpenGL alone blocked.
WITHOUT_PYOPENGL = """
import sys

class RefusePyOpenGL:
    def find_spec(self, name, path=None, target=None):
        if name.split(".")[0] == "OpenGL":
            raise ImportError(f"{name} is blocked: a frame must need no second GL library")

sys.meta_path.insert(0, RefusePyOpenGL())
"""


def run_example(script, *args, cwd, prelude=WITHOUT_OTHER_GL):
    # The child finds the modules where this interpreter found them, whatever its working folder.
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p or os.getcwd() for p in sys.path))
    result = subprocess.run(
        [sys.executable, "-c", prelude + RUN_EXAMPLE, str(EXAMPLES / script), *map(str, args)],
        capture_output=True, text=True, cwd=cwd, timeout=300, env=env,
    )  # fmt: skip
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout


def read_png(path):
    from PIL import Image

    return np.asarray(Image.open(path).convert("RGB")).astype(np.int32)


def test_headless_demo_frames_show_a_turning_cube(tmp_path):
    out = tmp_path / "frames"
    assert str(out) in run_example("headless_demo.py", out, cwd=tmp_path)
    frames = [read_png(out / f"frame_{i:02d}.png") for i in range(8)]
    sheet = read_png(out / "contact_sheet.png")
    assert sheet.shape == (512, 1024, 3)
    for frame in frames:
        h, w, _ = frame.shape
        for corner in (frame[0, 0], frame[0, w - 1], frame[h - 1, 0], frame[h - 1, w - 1]):
            assert np.abs(corner - CLEAR).max() <= 1
        centre = frame[h // 2, w // 2]
        # The checkerboard is orange and cream; lit, it stays far from the dark blue clear colour.
        assert centre[0] > centre[2] + 40 and centre.sum() > CLEAR.sum() + 100, centre
    for earlier, later in zip(frames, frames[1:]):
        assert np.abs(earlier - later).sum() > 0


def test_texture_from_file_draws_the_image(tmp_path):
    run_example("texture_from_file.py", cwd=tmp_path)
    drawn = read_png(tmp_path / "out" / "texture_from_file.png")
    # 256-pixel checkerboard of 32-pixel squares magnified twice: square centres keep their colour.
    assert np.abs(drawn[32, 32] - [240, 170, 40]).max() <= 3
    assert np.abs(drawn[32, 96] - [250, 230, 180]).max() <= 3


@needs_display
def test_interactive_viewer_runs_a_few_frames(tmp_path):
    assert "closed after 5 frames" in run_example("interactive_viewer.py", "--frames", 5, cwd=tmp_path)


@pytest.mark.slow
def test_batch_render_prints_frames_per_second_for_one_and_two_workers(tmp_path):
    pytest.importorskip("distributed")
    out = tmp_path / "frames"
    arguments = ("--poses", 16, "--workers", 2, "--out", out)
    printed = run_example("batch_render.py", *arguments, cwd=tmp_path, prelude=WITHOUT_PYOPENGL)
    for workers in ("1 worker", "2 workers"):
        summary = rf"^{workers}: 16 frames in [\d.]+ s \([\d.]+ frames/s\) on {workers}; 0 jobs retried$"
        assert re.search(summary, printed, re.M), printed
    assert re.search(r"^speed-up with 2 workers: [\d.]+x$", printed, re.M), printed
    assert sorted(path.name for path in out.iterdir()) == [f"frame_{i:05d}.png" for i in range(16)]
    print(printed)  # the ratio, for the log (speed goals are measured in bench/bench_batch.py)


def test_many_objects_draws_ten_thousand_squares_in_one_call(tmp_path):
    from PIL import Image

    printed = run_example("many_objects.py", tmp_path / "many.png", cwd=tmp_path)
    assert "10,000 objects in one multi_draw_indirect call; 0 pixels differ" in printed, printed
    alpha = np.asarray(Image.open(tmp_path / "many.png"))[:, :, 3]
    cells = alpha.reshape(100, 4, 100, 4).transpose(0, 2, 1, 3)  # (row, column) of 4 x 4 pixel cells
    assert (cells[:, :, 1:3, 1:3] == 255).all() and (alpha > 0).sum() == 10_000 * 4


def pixel_centres(size):
    """World x, y of each pixel centre of a size × size image seen from above, rows top to bottom."""
    coordinates = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    return np.meshgrid(coordinates, coordinates[::-1])


def load_example(name):
    sys.path.insert(0, str(EXAMPLES))
    try:
        return __import__(name)
    finally:
        sys.path.remove(str(EXAMPLES))


def top_object(objects, x, y):
    """Per pixel, the index of the highest rectangle covering it (the later one on ties)."""
    top = np.zeros(x.shape, int)
    height = np.full(x.shape, -np.inf)
    for index, ((x0, y0, x1, y1, h), _) in enumerate(objects):
        inside = (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1) & (h >= height)
        top[inside], height[inside] = index, h
    return top


def test_deferred_shading_lights_the_gbuffer_as_the_lights_say(tmp_path):
    run_example("deferred_shading.py", tmp_path, cwd=tmp_path)
    image = read_png(tmp_path / "deferred_shading.png")
    scene = load_example("deferred_shading")
    x, y = pixel_centres(image.shape[0])
    top = top_object(scene.OBJECTS, x, y)
    albedo = np.array([a for _, a in scene.OBJECTS])[top]
    position = np.stack([x, y, np.array([r[4] for r, _ in scene.OBJECTS])[top]], -1)
    light = np.full(x.shape + (3,), 0.1)
    for source, colour in zip(scene.LIGHTS, scene.LIGHT_COLORS):
        to_light = source - position
        distance2 = (to_light**2).sum(-1)
        lambert = np.maximum(to_light[..., 2] / np.sqrt(distance2), 0.0)  # the normal is +z everywhere
        light += colour * (lambert / (1.0 + distance2))[..., None]
    expected = np.round(np.clip(albedo * light, 0, 1) * 255)
    edges = np.zeros(x.shape, bool)  # pixels on an object's border may go either way
    for (x0, y0, x1, y1, _), _ in scene.OBJECTS[1:]:
        for a, b in ((x, x0), (x, x1), (y, y0), (y, y1)):
            edges |= np.abs(a - b) < 2.0 / image.shape[0]
    assert np.abs(image - expected)[~edges].max() <= 2


def test_shadow_map_shades_the_floor_where_the_tile_blocks_the_light(tmp_path):
    run_example("shadow_map.py", tmp_path, cwd=tmp_path)
    image = read_png(tmp_path / "shadow_map.png")
    scene = load_example("shadow_map")
    x, y = pixel_centres(image.shape[0])
    x0, y0, x1, y1, height = scene.TILE
    on_tile = (x > x0) & (x < x1) & (y > y0) & (y < y1)
    # a floor point is in shadow when the light's ray through it meets the tile: x - SLANT * height on the tile
    in_shadow = ~on_tile & (x - scene.SLANT * height > x0) & (x - scene.SLANT * height < x1) & (y > y0) & (y < y1)
    expected = np.where(on_tile[..., None], scene.TILE_COLOR, np.where(in_shadow[..., None], scene.SHADOWED, scene.LIT))
    edges = np.zeros(x.shape, bool)
    for a, b in ((x, x0), (x, x1), (x, x1 + scene.SLANT * height), (y, y0), (y, y1)):
        edges |= np.abs(a - b) < 2.0 / image.shape[0]
    assert in_shadow.sum() > 1000
    assert np.abs(image - np.round(np.asarray(expected) * 255))[~edges].max() <= 1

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

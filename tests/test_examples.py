"""The examples run as they stand, and the demo's frames show the scene."""

from pathlib import Path

import numpy as np

from conftest import needs_display, run_python

EXAMPLES = Path(__file__).resolve().parent.parent / "examples"
CLEAR = np.round(np.array([0.08, 0.09, 0.12]) * 255)


def run_example(script, *args, cwd):
    result = run_python(EXAMPLES / script, *args, cwd=cwd, timeout=300)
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

"""rs.view: the orbit camera's handlers, a window shown for a few frames where there is a display, and the
offscreen frame with a warning where there is none. Windows open in child processes."""

import math

import numpy as np
import pytest

import renderer_bindings as rb
from conftest import QUIET, needs_display, run_python
from renderer_scene.viewer import OrbitCamera

SCENE = """
import warnings
import numpy as np
import renderer_scene as rs
scene = rs.Scene(ambient=(0.3, 0.3, 0.3))
positions = np.array([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], np.float32)
scene.add(rs.Mesh(positions, [[0, 1, 2], [0, 2, 3]], material=rs.Material(base_color=(1, 0, 0, 1), unlit=True)))
"""


def test_orbit_camera_drags_rotate_and_scrolling_zooms_towards_the_target():
    orbit = OrbitCamera(np.zeros(3), 4.0)
    start = orbit.pose()
    assert np.linalg.norm(start[:3, 3]) == pytest.approx(4.0)
    np.testing.assert_allclose(start[:3, 2], start[:3, 3] / 4.0)  # looking at the target down -z
    orbit.on_move(10, 10)  # no button held: nothing turns
    assert orbit.yaw == 0.0
    orbit.on_button(rb.Mouse.BUTTON_LEFT, rb.ButtonAction.BUTTON_PRESSED, 10, 10)
    orbit.on_move(60, 10)
    assert orbit.yaw == pytest.approx(-0.5)
    orbit.on_button(rb.Mouse.BUTTON_LEFT, rb.ButtonAction.BUTTON_RELEASED, 60, 10)
    orbit.on_move(200, 10)
    assert orbit.yaw == pytest.approx(-0.5)
    orbit.on_scroll(0, 2)
    assert orbit.distance == pytest.approx(4.0 * 0.81)
    orbit.on_button(rb.Mouse.BUTTON_LEFT, rb.ButtonAction.BUTTON_PRESSED, 0, 0)
    orbit.on_move(0, 10_000)  # pitch stops short of the pole, where the frame would flip
    assert abs(orbit.pitch) < math.pi / 2


@needs_display
def test_view_shows_a_window_for_the_frames_asked():
    result = run_python(SCENE + "print(rs.view(scene, width=120, height=90, frames=3))", env=QUIET)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "None"


def test_view_without_a_display_warns_and_returns_an_offscreen_frame():
    code = SCENE + (
        "with warnings.catch_warnings(record=True) as caught:\n"
        "    warnings.simplefilter('always')\n"
        "    frame = rs.view(scene, width=64, height=48)\n"
        "print(frame.shape, frame[24, 32].tolist())\n"
        "print(str(caught[0].message))\n"
    )
    result = run_python(code, env={**QUIET, "DISPLAY": None, "WAYLAND_DISPLAY": None})
    assert result.returncode == 0, result.stderr
    shape, message = result.stdout.strip().splitlines()
    assert shape == "(48, 64, 3) [255, 0, 0]"
    assert "cannot open a window" in message

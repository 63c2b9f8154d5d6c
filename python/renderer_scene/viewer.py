"""An interactive window onto a scene, with an orbit camera."""

from __future__ import annotations

import math
import warnings
from typing import Any

import numpy as np

import renderer_bindings as rb
from renderer_draw import errors as _errors

from . import _checks
from .cameras import PerspectiveCamera
from .renderer import Renderer
from .scene import Scene

ORBIT_RADIANS_PER_PIXEL = 0.01
ZOOM_PER_STEP = 0.9


class OrbitCamera:
    """A camera circling `target` at `distance`: `yaw` about the world's +y axis, `pitch` above the horizon."""

    def __init__(self, target: np.ndarray, distance: float) -> None:
        self.target = target
        self.distance = distance
        self.yaw = 0.0
        self.pitch = 0.3
        self._dragging = False
        self._last: tuple[float, float] | None = None

    def pose(self) -> np.ndarray:
        backward = np.array(
            [math.cos(self.pitch) * math.sin(self.yaw), math.sin(self.pitch), math.cos(self.pitch) * math.cos(self.yaw)]
        )
        right = np.cross([0.0, 1.0, 0.0], backward)
        right /= np.linalg.norm(right)
        pose = np.eye(4)
        pose[:3, 0], pose[:3, 1], pose[:3, 2] = right, np.cross(backward, right), backward
        pose[:3, 3] = self.target + self.distance * backward
        return pose

    # Window handlers.
    def on_button(self, button: int, action: int, x: float, y: float) -> None:
        if int(button) == int(rb.Mouse.BUTTON_LEFT):
            self._dragging = int(action) == int(rb.ButtonAction.BUTTON_PRESSED)
            self._last = (x, y)

    def on_move(self, x: float, y: float) -> None:
        if self._dragging and self._last is not None:
            self.yaw -= (x - self._last[0]) * ORBIT_RADIANS_PER_PIXEL
            self.pitch = float(np.clip(self.pitch + (y - self._last[1]) * ORBIT_RADIANS_PER_PIXEL, -1.5, 1.5))
        self._last = (x, y)

    def on_scroll(self, x_offset: float, y_offset: float) -> None:
        self.distance = max(1e-3, self.distance * ZOOM_PER_STEP**y_offset)


def view(
    scene: Scene, *, width: int = 800, height: int = 600, samples: int = 4, frames: int | None = None
) -> np.ndarray | None:
    """Opens a window showing `scene` until it is closed: drag with the left button to orbit, scroll to zoom.

    The camera looks at the centre of the scene's bounds. Where no window can be opened (no display), it warns
    with the reason and returns one colour frame rendered offscreen from the same camera instead.

    Parameters
    ----------
    scene : Scene
    width, height : int
        Window size in pixels.
    samples : int
        Multisampling of the picture.
    frames : int, optional
        Close after this many frames (for scripts and tests); None runs until the window is closed.

    Returns
    -------
    None after a window was shown, else the offscreen (height, width, 3) uint8 frame.
    """
    if not isinstance(scene, Scene):
        raise _errors.TypeError(f"scene must be a renderer_scene.Scene, not {type(scene).__name__}")
    _checks.count(width, "width", high=16384)
    _checks.count(height, "height", high=16384)
    if frames is not None:
        _checks.count(frames, "frames")
    bounds = scene.bounds
    orbit = OrbitCamera((bounds[0] + bounds[1]) / 2, max(float(np.linalg.norm(bounds[1] - bounds[0])), 1.0) * 1.5)
    camera = PerspectiveCamera(math.radians(45), znear=max(orbit.distance * 1e-3, 1e-3))
    try:
        window = _open_window(width, height)
    except RuntimeError as error:
        warnings.warn(f"rs.view cannot open a window ({error}); returning one frame rendered offscreen", stacklevel=2)
        with Renderer(width, height, samples) as renderer:
            return renderer.render(scene, camera, ["color"], pose=orbit.pose())["color"]
    window.RegisterMouseButtonCallback(orbit.on_button)
    window.RegisterMouseMoveCallback(orbit.on_move)
    window.RegisterScrollCallback(orbit.on_scroll)
    renderer = Renderer(width, height, samples, window=window)
    shown = 0
    try:
        while window.active and (frames is None or shown < frames):
            window.Begin()
            renderer._present(scene, camera, orbit.pose(), window)
            window.End()
            shown += 1
    finally:
        renderer.release()
        for register in (
            window.RegisterMouseButtonCallback,
            window.RegisterMouseMoveCallback,
            window.RegisterScrollCallback,
        ):
            register(None)
    return None


def _open_window(width: int, height: int) -> Any:
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_GLFW
    config.width, config.height = width, height
    config.title = "renderer_scene"
    config.gl_version_major, config.gl_version_minor = 4, 3
    return rb.Window(config)

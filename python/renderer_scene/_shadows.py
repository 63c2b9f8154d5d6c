"""Shadow maps: one depth image per directional or spot light with `shadows` on, six (one per axis direction)
per point light, all layers of one depth texture array drawn before the geometry pass.

Each map's record holds its light-space matrix and what the geometry pass needs to compare distances rather
than window depths: near and far planes, whether the projection is orthographic, and the world size of one
map pixel (per metre of distance for perspective maps)."""

from __future__ import annotations

from typing import Any

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
from renderer_draw import errors as _errors

from ._shaders import SHADOW_FRAGMENT, SHADOW_VERTEX
from .lights import DirectionalLight, PointLight, SpotLight

SHADOW_WORDS = 20  # mat4, vec4: near, far, orthographic, pixel size
# The six faces of a point light's maps: the axis each looks down, and an up vector not along it.
_FACES = (
    ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0)),
    ((-1.0, 0.0, 0.0), (0.0, 1.0, 0.0)),
    ((0.0, 1.0, 0.0), (0.0, 0.0, 1.0)),
    ((0.0, -1.0, 0.0), (0.0, 0.0, 1.0)),
    ((0.0, 0.0, 1.0), (0.0, 1.0, 0.0)),
    ((0.0, 0.0, -1.0), (0.0, 1.0, 0.0)),
)


def map_count(light: Any) -> int:
    """How many depth maps a light's shadows take: 0 with shadows off."""
    if not getattr(light, "shadows", False):
        return 0
    return 6 if type(light) is PointLight else 1


def _look(eye: np.ndarray, forward: np.ndarray, up: np.ndarray) -> np.ndarray:
    """The world-to-light matrix of a light at `eye` looking down `forward`."""
    forward = forward / np.linalg.norm(forward)
    if abs(float(np.dot(forward, up))) > 0.99:
        up = np.array([1.0, 0.0, 0.0]) if abs(forward[0]) < 0.9 else np.array([0.0, 1.0, 0.0])
    right = np.cross(forward, up)
    right /= np.linalg.norm(right)
    true_up = np.cross(right, forward)
    view = np.eye(4)
    view[0, :3], view[1, :3], view[2, :3] = right, true_up, -forward
    view[:3, 3] = -view[:3, :3] @ eye
    return view


def _perspective(half_angle: float, near: float, far: float) -> np.ndarray:
    f = 1.0 / np.tan(half_angle)
    return np.array(
        [
            [f, 0, 0, 0],
            [0, f, 0, 0],
            [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
            [0, 0, -1, 0],
        ]
    )


def _orthographic(half_size: float, near: float, far: float) -> np.ndarray:
    return np.array(
        [
            [1 / half_size, 0, 0, 0],
            [0, 1 / half_size, 0, 0],
            [0, 0, -2 / (far - near), -(far + near) / (far - near)],
            [0, 0, 0, 1],
        ]
    )


def map_records(lights: list, poses: np.ndarray, bounds: np.ndarray, size: int) -> np.ndarray:
    """The records of every shadow map of `lights` (placed at `poses`) covering the scene `bounds`."""
    center = (bounds[0] + bounds[1]) / 2
    radius = max(float(np.linalg.norm(bounds[1] - bounds[0])) / 2, 1e-3)
    corners = np.array([[bounds[i][0], bounds[j][1], bounds[k][2]] for i in (0, 1) for j in (0, 1) for k in (0, 1)])
    records = []
    for light, pose in zip(lights, poses):
        count = map_count(light)
        if count == 0:
            continue
        position, direction = pose[:3, 3], -pose[:3, 2]
        if isinstance(light, DirectionalLight):
            near, far = radius * 0.5, radius * 3.5
            view = _look(center - direction / np.linalg.norm(direction) * 2 * radius, direction, pose[:3, 1])
            records.append(_record(_orthographic(radius, near, far) @ view, near, far, True, 2 * radius / size))
            continue
        far = max(float(np.linalg.norm(corners - position, axis=1).max()) * 1.01, 1e-2)
        near = far / 1000
        if isinstance(light, SpotLight):
            half = min(light.outer_cone_angle, 1.45)
            view = _look(position, direction, pose[:3, 1])
            records.append(_record(_perspective(half, near, far) @ view, near, far, False, 2 * np.tan(half) / size))
            continue
        for forward, up in _FACES:
            view = _look(position, np.array(forward), np.array(up))
            records.append(_record(_perspective(np.pi / 4, near, far) @ view, near, far, False, 2.0 / size))
    return np.array(records, np.float32).reshape(-1, SHADOW_WORDS)


def _record(matrix: np.ndarray, near: float, far: float, orthographic: bool, pixel: float) -> np.ndarray:
    record = np.zeros(SHADOW_WORDS)
    record[:16] = matrix.T.reshape(-1)  # column by column, as GL reads a mat4
    record[16:20] = near, far, 1.0 if orthographic else 0.0, pixel
    return record


class ShadowMaps:
    """The depth texture array of a renderer's shadow maps, its per-layer targets and the maps' records."""

    def __init__(self, size: int) -> None:
        self.size = size
        self.texture: Any = None
        self.targets: list[rd.RenderTarget] = []
        self.records = rd.Buffer(size=SHADOW_WORDS * 4)
        self.program: rb.Program | None = None

    def draw(self, gpu: Any, lights: list, poses: np.ndarray, bounds: np.ndarray) -> None:
        """Draws every map of `lights` from the scene's geometry in `gpu`."""
        records = map_records(lights, poses, bounds, self.size)
        self._ensure(len(records))
        if self.records.size < records.nbytes:
            self.records = rd.Buffer(size=records.nbytes)
        self.records.write(records)
        program = self._shadow_program()
        gpu.link(program)
        program.Bind()
        rd.set_depth_test(True)
        try:
            for layer, record in enumerate(records):
                program.SetMat4("u_light_matrix", record[:16].reshape(4, 4).T)
                with self.targets[layer]:
                    for kind, _cull, commands in gpu.groups():
                        if kind != "points":
                            rd.multi_draw_indirect(gpu.vertex_array, rd.Primitive.TRIANGLES, commands)
        finally:
            rd.set_depth_test(False)
            program.Unbind()

    def _ensure(self, layers: int) -> None:
        if self.texture is not None and len(self.targets) >= layers:
            return
        self.texture = rd.TextureArray.empty(self.size, self.size, max(layers, 1), "depth32f")
        self.targets = [rd.RenderTarget.from_textures(colors=[], depth=(self.texture, i)) for i in range(layers)]

    def _shadow_program(self) -> rb.Program:
        if self.program is None:
            program = rb.Program("renderer_scene.shadow", SHADOW_VERTEX, SHADOW_FRAGMENT)
            if not program.linked:
                raise _errors.RuntimeError(f"the shadow shader did not build: {rd.info_log(program)}")
            self.program = program
        return self.program

"""The Renderer: scenes to colour, depth, normals and ids, every output asked for drawn in one pass."""

from __future__ import annotations

import math
import threading
import weakref
from collections.abc import Mapping, Sequence
from typing import Any

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
from renderer_draw import errors as _errors

from . import _checks
from ._gpu_scene import GpuScene
from ._shaders import MAX_VIEWS, OUTPUT_FORMATS, VERTEX, fragment_source
from ._shadows import ShadowMaps
from .cameras import Camera
from .node import Node
from .scene import Scene

OUTPUTS = tuple(OUTPUT_FORMATS)
# Views drawn as tiles of one target per pass. Measured on llvmpipe, 16 views of 128 x 128 run fastest in
# passes of a few views: one 4 x 4 target of all sixteen was slower than sixteen separate renders.
VIEWS_PER_PASS = 4


class Renderer:
    """Renders a :class:`Scene` offscreen at `width` x `height` pixels.

    A context manager: by default it opens its own headless (EGL) window and closes it on `release()` or at
    the end of the `with` block. Given `window`, an existing renderer_bindings.Window with OpenGL 4.3 or later,
    it renders on that window's context instead (made current for each render and the previous one put back),
    and never closes it. Everything the renderer makes belongs to that context and the thread that made the
    renderer: use it from that thread only. Making its own window leaves that window's context current, as
    making any Window does; each render puts back whatever context was current before it.

    Parameters
    ----------
    width, height : int
        Image size in pixels, 1 .. 16384.
    samples : int
        Multisampling of the colour output (0: none, or 2, 4, 8 ...). Depth, normals and ids are never
        multisampled: with samples above 0 they are drawn in a second pass without it.
    window : renderer_bindings.Window, optional
    shadows : bool
        Whether lights made with ``shadows=True`` cast shadows (from shadow maps drawn at each render). With
        False, or with no such light in the scene, rendering does no shadow work at all.
    shadow_size : int
        The width and height of each shadow map in pixels, 16 .. 4096 (a point light takes six; each map
        holds 4 bytes a pixel).

    Raises
    ------
    ValueError
        For sizes or sample counts out of range.
    RuntimeError
        When no OpenGL 4.3 context can be made.
    """

    def __init__(
        self,
        width: int,
        height: int,
        samples: int = 0,
        window: rb.Window | None = None,
        *,
        shadows: bool = True,
        shadow_size: int = 1024,
    ) -> None:
        self.width = _checks.count(width, "width", high=16384)
        self.height = _checks.count(height, "height", high=16384)
        self.samples = _checks.count(samples, "samples", low=0, high=64)
        self.shadows = shadows
        self.shadow_size = _checks.count(shadow_size, "shadow_size", low=16, high=4096)
        self._shadow_maps: ShadowMaps | None = None
        self._thread = threading.get_ident()
        if window is None:
            config = rb.WindowConfig()
            config.backend = rb.WindowBackend.TYPE_EGL
            config.width = config.height = 16
            config.gl_version_major, config.gl_version_minor = 4, 3
            self._window: rb.Window | None = rb.Window(config)
            self._owns_window = True
        elif isinstance(window, rb.Window):
            self._window = window
            self._owns_window = False
        else:
            raise _errors.TypeError(f"window must be a renderer_bindings.Window or None, not {type(window).__name__}")
        self._programs: dict[tuple[str, ...], rb.Program] = {}
        self._shadow_programs: set[int] = set()  # ids of the programs with shadow lookups
        self._targets: dict[tuple[Any, ...], rd.RenderTarget] = {}
        self._scenes: weakref.WeakKeyDictionary[Scene, GpuScene] = weakref.WeakKeyDictionary()
        self._views: GpuViews | None = None  # made on the renderer's context at the first render

    # Life cycle.
    def __enter__(self) -> Renderer:
        return self

    def __exit__(self, *exception: object) -> None:
        self.release()

    def release(self) -> None:
        """Frees the GPU objects and closes the renderer's own window; the renderer cannot render after it."""
        if self._window is None:
            return
        with rd.current(self._window):
            self._programs.clear()
            self._shadow_programs.clear()
            self._targets.clear()
            self._scenes.clear()
            self._views = None
            self._shadow_maps = None
        self._window = None

    @property
    def shadows(self) -> bool:
        """Whether lights with `shadows` on cast shadows in this renderer's images (True or False)."""
        return self._shadows

    @shadows.setter
    def shadows(self, value: bool) -> None:
        if not isinstance(value, bool):
            raise _errors.TypeError(f"shadows must be True or False, not {type(value).__name__}")
        self._shadows = value

    @property
    def window(self) -> rb.Window | None:
        """The window whose context the renderer draws on (None once released)."""
        return self._window

    # Rendering.
    def render(
        self,
        scene: Scene,
        camera: Node | Camera | None = None,
        outputs: Sequence[str] = ("color", "depth"),
        *,
        pose: Any = None,
        cameras: Sequence[Node | tuple[Camera, Any]] | None = None,
        poses: Any = None,
        normal_space: str = "camera",
        rgba: bool = False,
    ) -> dict[str, np.ndarray]:
        """Draws `scene` once and returns each output asked for as a new array.

        Parameters
        ----------
        scene : Scene
        camera : Node or Camera, optional
            A camera node of the scene, or a Camera placed at `pose`; the scene's main camera when None.
        outputs : sequence of str
            Any of 'color' (uint8 (h, w, 3), or (h, w, 4) with `rgba`, sRGB-encoded), 'depth' (float32
            (h, w): metres along the view axis, 0 where nothing is drawn), 'normal' (float32 (h, w, 3), unit
            normals in camera or world space by `normal_space`, 0 where nothing is drawn), 'instance' and
            'label' (uint32 (h, w), 0 where nothing is drawn). They are drawn together, in one geometry pass.
        pose : array_like (4, 4), optional
            The camera-to-world pose for a Camera given as `camera`.
        cameras : sequence, optional
            Many views in one call: camera nodes or (Camera, pose) pairs. Each output then has a leading axis
            of one image per view.
        poses : array_like (n, 4, 4), optional
            Many views of one camera (`camera`, a Camera or camera node, or the main camera): one per pose.
        normal_space : {'camera', 'world'}
        rgba : bool
            Give colour with its alpha channel: coverage, 0 where nothing is drawn (over `scene.bg_color`).

        Raises
        ------
        ValueError
            For an unknown or repeated output name, a scene without a camera when none is given, a camera node
            of another scene, NaN poses, or both `cameras` and `poses`. TypeError for arguments of other kinds.
            RuntimeError after release() or from another thread.
        """
        names = _outputs(outputs)
        views, many = self._resolve_views(scene, camera, pose, cameras, poses)
        _check_normal_space(normal_space)
        results = self._draw(scene, views, names, normal_space, rgba)
        return results if many else {name: array[0] for name, array in results.items()}

    def render_into(
        self,
        scene: Scene,
        out: Mapping[str, np.ndarray],
        camera: Node | Camera | None = None,
        *,
        pose: Any = None,
        cameras: Sequence[Node | tuple[Camera, Any]] | None = None,
        poses: Any = None,
        normal_space: str = "camera",
    ) -> None:
        """As :meth:`render`, writing into caller-owned arrays: `out` maps each output name to a writeable array
        of exactly the dtype and shape render() would return for it ('color' of 3 or 4 channels). Raises
        ValueError, before drawing, for an array of another dtype, shape or one that is not writeable."""
        if not isinstance(out, Mapping):
            raise _errors.TypeError("out must map output names to arrays")
        names = _outputs(tuple(out))
        views, many = self._resolve_views(scene, camera, pose, cameras, poses)
        _check_normal_space(normal_space)
        rgba = False
        for name, array in out.items():
            expected_rgba = _check_out(name, array, len(views) if many else None, self.height, self.width)
            rgba = rgba or expected_rgba
        results = self._draw(scene, views, names, normal_space, rgba)
        for name, array in out.items():
            array[...] = results[name] if many else results[name][0]

    # Views.
    def _resolve_views(self, scene: Any, camera: Any, pose: Any, cameras: Any, poses: Any) -> tuple[list, bool]:
        self._require_usable()
        if not isinstance(scene, Scene):
            raise _errors.TypeError(f"scene must be a renderer_scene.Scene, not {type(scene).__name__}")
        if cameras is not None and poses is not None:
            raise _errors.ValueError("give either cameras or poses, not both")
        if cameras is not None:
            if camera is not None or pose is not None:
                raise _errors.ValueError("give either camera or cameras, not both")
            if isinstance(cameras, str | bytes) or not isinstance(cameras, Sequence) or len(cameras) == 0:
                raise _errors.ValueError("cameras must be a non-empty sequence of camera nodes or (Camera, pose) pairs")
            return [self._one_view(scene, item) for item in cameras], True
        base_camera, base_pose = self._one_view(scene, camera, pose, need_pose=poses is None)
        if poses is None:
            return [(base_camera, base_pose)], False
        matrices = _checks.matrices4(poses, "poses")
        return [(base_camera, matrix) for matrix in matrices], True

    def _one_view(self, scene: Scene, item: Any, pose: Any = None, need_pose: bool = True) -> tuple[Camera, Any]:
        if isinstance(item, tuple):
            if len(item) != 2:
                raise _errors.ValueError("a view given as a tuple must be (Camera, pose)")
            item, pose = item
        if item is None:
            item = scene.main_camera_node
            if item is None:
                raise _errors.ValueError("the scene has no camera: add one, or pass camera=")
        if isinstance(item, Node):
            if item not in scene.nodes:
                raise _errors.ValueError("the camera node is not in this scene")
            if not isinstance(item.item, Camera):
                raise _errors.ValueError(f"the node holds {type(item.item).__name__}, not a camera")
            if pose is not None:
                raise _errors.ValueError("a camera node has its own pose: pass a Camera to give one")
            return item.item, scene.world_pose(item)
        if isinstance(item, Camera):
            if pose is None:
                if need_pose:
                    raise _errors.ValueError("a Camera given without a node needs pose=")
                return item, None
            return item, _checks.matrix4(pose, "pose")
        raise _errors.TypeError(f"camera must be a camera Node, a Camera or None, not {type(item).__name__}")

    def _require_usable(self) -> None:
        if self._window is None:
            raise _errors.RuntimeError("the renderer was released")
        if threading.get_ident() != self._thread:
            raise _errors.RuntimeError("a Renderer renders on the thread that made it")

    # Drawing.
    def _draw(self, scene: Scene, views: list, names: tuple[str, ...], normal_space: str, rgba: bool) -> dict:
        assert self._window is not None
        projections = [camera.projection(self.width, self.height) for camera, _ in views]
        with rd.current(self._window):
            gpu = self._gpu_scene(scene)
            self._draw_shadows(gpu, names)
            step = min(VIEWS_PER_PASS, MAX_VIEWS)
            chunks = [range(start, min(start + step, len(views))) for start in range(0, len(views), step)]
            parts = [
                self._draw_views(gpu, [views[i] for i in chunk], [projections[i] for i in chunk], names, normal_space)
                for chunk in chunks
            ]
        results = {
            name: np.concatenate([part[name] for part in parts]) if len(parts) > 1 else parts[0][name] for name in names
        }
        if "color" in results:
            results["color"] = _composite(results["color"], scene.bg_color, rgba)
        if "normal" in results:
            results["normal"] = results["normal"][..., :3]
        return results

    def _draw_views(
        self, gpu: GpuScene, views: list, projections: list, names: tuple[str, ...], normal_space: str
    ) -> dict:
        count = len(views)
        columns = math.ceil(math.sqrt(count))
        rows = math.ceil(count / columns)
        self._view_block().write(views, projections, columns, rows, self.width, self.height)
        passes = [names]
        if self.samples and "color" in names and len(names) > 1:
            passes = [("color",), tuple(name for name in names if name != "color")]
        results = {}
        for pass_names in passes:
            samples = self.samples if "color" in pass_names else 0
            target = self._target(pass_names, columns * self.width, rows * self.height, samples)
            program = self._program(pass_names, "color" in pass_names and gpu.shadow_map_count > 0)
            with target:
                self._draw_groups(gpu, program, count, normal_space)
            for attachment, name in enumerate(pass_names):
                results[name] = _untile(target.read(attachment), count, columns, rows, self.height, self.width)
        return results

    def _draw_shadows(self, gpu: GpuScene, names: tuple[str, ...]) -> None:
        """Draws the shadow maps of the scene's lights with shadows on, when colour is asked for."""
        if not gpu.has_geometry or not gpu.shadow_map_count or "color" not in names:
            return
        if self._shadow_maps is None:
            self._shadow_maps = ShadowMaps(self.shadow_size)
        nodes = gpu.scene.light_nodes
        self._shadow_maps.draw(gpu, [node.item for node in nodes], gpu.scene.world_poses(nodes), gpu.scene.bounds)

    def _draw_groups(self, gpu: GpuScene, program: rb.Program, view_count: int, normal_space: str) -> None:
        if not gpu.has_geometry:
            return
        gpu.link(program)
        program.Bind()
        program.SetInt("u_light_count", gpu.light_count)
        program.SetVec3("u_ambient", gpu.scene.ambient)
        program.SetInt("u_normal_camera", 1 if normal_space == "camera" else 0)
        program.SetInt("u_textures", 0)
        views = self._view_block()
        views.buffer.bind_base("uniform", 1)
        gpu.materials_buffer.buffer.bind_base("storage", 2)
        gpu.lights_buffer.buffer.bind_base("storage", 3)
        rd.bind_texture(gpu.texture_array, 0)
        if id(program) in self._shadow_programs:
            assert self._shadow_maps is not None
            program.SetInt("u_shadow_maps", 1)
            self._shadow_maps.records.bind_base("storage", 4)
            rd.bind_texture(self._shadow_maps.texture, 1)
        rd.set_depth_test(True)
        try:
            for kind, cull, commands in gpu.groups():
                rd.set_cull_face(cull)
                if kind == "points":
                    rd.set_point_size(program=True)
                elif kind == "blend":
                    rd.set_blend(True, src="one", dst="one_minus_src_alpha")
                    rd.set_depth_test(True, write=False)
                primitive = rd.Primitive.POINTS if kind == "points" else rd.Primitive.TRIANGLES
                for index in range(view_count):
                    self._draw_view(gpu, program, views, index, view_count, primitive, commands)
                if kind == "points":
                    rd.set_point_size(1.0)
        finally:
            rd.set_scissor(False)
            rd.set_blend(False)
            rd.set_cull_face(False)
            rd.set_depth_test(False)
            program.Unbind()

    @staticmethod
    def _draw_view(
        gpu: GpuScene,
        program: rb.Program,
        views: GpuViews,
        index: int,
        view_count: int,
        primitive: rd.Primitive,
        commands: np.ndarray,
    ) -> None:
        """One view's draws into its tile: the viewport and scissor are the tile, the view's data is read at
        the uniform index u_view (an index the same for every vertex, which llvmpipe reads without a
        gather)."""
        if view_count > 1:
            x, y, width, height = views.rects[index]
            rd.set_viewport(x, y, width, height)
            rd.set_scissor(True, x, y, width, height)
        program.SetInt("u_view", index)
        rd.multi_draw_indirect(gpu.vertex_array, primitive, commands)

    def _view_block(self) -> GpuViews:
        if self._views is None:
            self._views = GpuViews()
        return self._views

    def _gpu_scene(self, scene: Scene) -> GpuScene:
        """The scene's GPU copy on this renderer's context, brought up to date."""
        gpu = self._scenes.get(scene)
        if gpu is None:
            gpu = self._scenes[scene] = GpuScene(scene)
        gpu.shadows = self.shadows
        gpu.update()
        return gpu

    def _present(self, scene: Scene, camera: Camera, pose: np.ndarray, window: rb.Window) -> None:
        """Draws the colour of one view and copies it into `window`'s framebuffer (the viewer's frame)."""
        self._require_usable()
        assert self._window is not None
        with rd.current(self._window):
            gpu = self._gpu_scene(scene)
            self._draw_shadows(gpu, ("color",))
            self._view_block().write(
                [(camera, pose)], [camera.projection(self.width, self.height)], 1, 1, self.width, self.height
            )
            target = self._target(("color",), self.width, self.height, self.samples)
            with target:
                self._draw_groups(gpu, self._program(("color",), gpu.shadow_map_count > 0), 1, "camera")
            rd.blit(target, window)

    def _program(self, names: tuple[str, ...], shadows: bool = False) -> rb.Program:
        key = (*names, "shadows") if shadows else names
        program = self._programs.get(key)
        if program is None:
            program = rb.Program(f"renderer_scene.{'+'.join(key)}", VERTEX, fragment_source(names, shadows))
            if not program.linked:
                raise _errors.RuntimeError(f"the scene shader did not build: {rd.info_log(program)}")
            rd.bind_block(program, "Views", 1)
            self._programs[key] = program
            if shadows:
                self._shadow_programs.add(id(program))
        return program

    def _target(self, names: tuple[str, ...], width: int, height: int, samples: int) -> rd.RenderTarget:
        key = (names, width, height, samples)
        target = self._targets.get(key)
        if target is None:
            if len(self._targets) >= 8:  # sizes change with the view count: keep the latest few
                self._targets.pop(next(iter(self._targets)))
            target = rd.RenderTarget(width, height, samples, [OUTPUT_FORMATS[name] for name in names], True)
            target.clear_color = (0.0, 0.0, 0.0, 0.0)
            self._targets[key] = target
        return target

    def __repr__(self) -> str:
        state = "released" if self._window is None else ("own window" if self._owns_window else "shared window")
        return f"Renderer(width={self.width}, height={self.height}, samples={self.samples}, {state})"


class GpuViews:
    """The views of one pass in a uniform block: view matrix, view-projection, eye, and the view matrix's depth
    row; `rects` holds each view's tile (x, y, width, height in pixels from the bottom left)."""

    WORDS = 44  # mat4, mat4, vec4 x 3 (std140)

    def __init__(self) -> None:
        self.buffer = rd.Buffer(size=MAX_VIEWS * self.WORDS * 4)
        self.rects: list[tuple[int, int, int, int]] = []

    def write(self, views: list, projections: list, columns: int, rows: int, width: int, height: int) -> None:
        records = np.zeros((len(views), self.WORDS), np.float32)
        self.rects = []
        for index, ((camera, pose), projection) in enumerate(zip(views, projections)):
            column, row = index % columns, rows - 1 - index // columns  # tiles fill from the top left
            view = np.linalg.inv(pose)
            records[index, 0:16] = view.T.reshape(-1)
            records[index, 16:32] = (projection @ view).T.reshape(-1)
            if camera.orthographic:
                records[index, 32:36] = (*pose[:3, 2], 1.0)
            else:
                records[index, 32:36] = (*pose[:3, 3], 0.0)
            records[index, 40:44] = view[2]
            self.rects.append((column * width, row * height, width, height))
        self.buffer.write(records)


def _untile(image: np.ndarray, count: int, columns: int, rows: int, height: int, width: int) -> np.ndarray:
    """(rows * height, columns * width, ...) tiles, read from the top, as (count, height, width, ...)."""
    if count == 1:
        return image[None]
    tail = image.shape[2:]
    tiles = (
        image.reshape(rows, height, columns, width, *tail).swapaxes(1, 2).reshape(rows * columns, height, width, *tail)
    )
    return tiles[:count]


def _composite(color: np.ndarray, background: np.ndarray, rgba: bool) -> np.ndarray:
    """The premultiplied colour over the background (both sRGB-encoded), as RGB or RGBA uint8."""
    if background.any():
        coverage = color[..., 3:4].astype(np.float32) / 255.0
        over = np.round(background * 255.0 * (1.0 - coverage))
        color = np.clip(color + over, 0, 255).astype(np.uint8)
    return color if rgba else np.ascontiguousarray(color[..., :3])


def _outputs(outputs: Any) -> tuple[str, ...]:
    if isinstance(outputs, str):
        outputs = (outputs,)
    try:
        names = tuple(outputs)
    except TypeError as error:
        raise _errors.TypeError("outputs must be a sequence of output names") from error
    if not names:
        raise _errors.ValueError(f"outputs is empty: ask for one or more of {', '.join(OUTPUTS)}")
    for name in names:
        if name not in OUTPUTS:
            raise _errors.ValueError(f"unknown output {name!r}: the outputs are {', '.join(OUTPUTS)}")
    if len(set(names)) != len(names):
        raise _errors.ValueError(f"outputs names one output twice: {names}")
    return tuple(name for name in OUTPUTS if name in names)


def _check_normal_space(normal_space: Any) -> None:
    if normal_space not in ("camera", "world"):
        raise _errors.ValueError(f"normal_space must be 'camera' or 'world', got {normal_space!r}")


_OUT_DTYPES = {"color": np.uint8, "depth": np.float32, "normal": np.float32, "instance": np.uint32, "label": np.uint32}


def _check_out(name: str, array: Any, views: int | None, height: int, width: int) -> bool:
    """Checks one render_into array; True when it is an RGBA colour array."""
    if not isinstance(array, np.ndarray):
        raise _errors.TypeError(f"out[{name!r}] must be a NumPy array, not {type(array).__name__}")
    lead = () if views is None else (views,)
    shapes = {
        "color": [lead + (height, width, 3), lead + (height, width, 4)],
        "depth": [lead + (height, width)],
        "normal": [lead + (height, width, 3)],
        "instance": [lead + (height, width)],
        "label": [lead + (height, width)],
    }[name]
    if array.dtype != _OUT_DTYPES[name] or array.shape not in shapes:
        raise _errors.ValueError(
            f"out[{name!r}] must be {np.dtype(_OUT_DTYPES[name]).name} of shape {' or '.join(map(str, shapes))}, "
            f"got {array.dtype} {array.shape}"
        )
    if not array.flags.writeable:
        raise _errors.ValueError(f"out[{name!r}] is read-only")
    return name == "color" and array.shape[-1] == 4

"""Cameras: perspective, orthographic and pinhole intrinsics, and the conversions to and from OpenCV's frame.

Pose convention: a camera's pose maps camera coordinates to world coordinates; the camera looks down its -z
axis with +y up and +x right (OpenGL's convention). OpenCV's camera looks down +z with +y down; the helpers
`opencv_to_opengl` and `opengl_to_opencv` convert a pose between the two.
"""

from __future__ import annotations

from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks

# Flips the camera's y and z axes: OpenCV's frame to OpenGL's and back (its own inverse).
_FLIP_YZ = np.diag([1.0, -1.0, -1.0, 1.0])


def opencv_to_opengl(pose: Any) -> np.ndarray:
    """A camera-to-world pose (4, 4) or poses (n, 4, 4) in OpenCV's convention (looking down +z, +y down) as
    poses in this package's convention (looking down -z, +y up). Raises ValueError for other shapes or NaN."""
    return _flip(pose, "pose")


def opengl_to_opencv(pose: Any) -> np.ndarray:
    """The inverse of :func:`opencv_to_opengl`: poses in this package's convention as OpenCV camera-to-world
    poses."""
    return _flip(pose, "pose")


def look_at(eye: Any, target: Any, up: Any = (0.0, 0.0, 1.0)) -> np.ndarray:
    """The camera-to-world pose (4, 4) of a camera at `eye` looking at `target` (its -z axis towards it), with
    `up` as near its +y axis as the view allows: what a camera node's pose is in this package's convention.

    Raises
    ------
    ValueError
        For points that are not 3 finite numbers, `eye` equal to `target`, or `up` along the view.
    """
    eye, target, up = (_point(value, name) for value, name in ((eye, "eye"), (target, "target"), (up, "up")))
    backward = eye - target
    if not np.any(backward):
        raise _errors.ValueError(f"look_at: eye and target are the same point {tuple(eye)}")
    backward /= np.linalg.norm(backward)
    right = np.cross(up, backward)
    if np.linalg.norm(right) < 1e-9 * np.linalg.norm(up):
        raise _errors.ValueError(f"look_at: up {tuple(up)} is along the view from eye to target: choose another up")
    right /= np.linalg.norm(right)
    pose = np.eye(4)
    pose[:3, 0], pose[:3, 1], pose[:3, 2], pose[:3, 3] = right, np.cross(backward, right), backward, eye
    return pose


def _point(value: Any, name: str) -> np.ndarray:
    point = np.array(value, dtype=float)
    if point.shape != (3,) or not np.all(np.isfinite(point)):
        raise _errors.ValueError(f"look_at: {name} must be 3 finite numbers, got {value!r}")
    return point


def _flip(pose: Any, name: str) -> np.ndarray:
    array = np.asarray(pose)
    matrices = _checks.matrix4(array, name) if array.ndim == 2 else _checks.matrices4(array, name)
    return matrices @ _FLIP_YZ


def _depth_rows(znear: float, zfar: float | None) -> tuple[float, float]:
    """The (2, 2) and (2, 3) entries of a perspective projection; an infinite one without `zfar`."""
    if zfar is None:
        return -1.0, -2.0 * znear
    return (zfar + znear) / (znear - zfar), 2.0 * zfar * znear / (znear - zfar)


def _clip_planes(znear: Any, zfar: Any) -> tuple[float, float | None]:
    near = _checks.number(znear, "znear", positive=True)
    if zfar is None:
        return near, None
    far = _checks.number(zfar, "zfar", positive=True)
    if far <= near:
        raise _errors.ValueError(f"zfar ({far}) must be beyond znear ({near})")
    return near, far


class Camera:
    """What every camera has: clip planes and a projection for an image size."""

    znear: float
    zfar: float | None

    def projection(self, width: int, height: int) -> np.ndarray:
        """The (4, 4) float64 OpenGL projection matrix, row by row, for an image of `width` x `height`."""
        raise NotImplementedError

    @property
    def orthographic(self) -> bool:
        return False


class PerspectiveCamera(Camera):
    """A pinhole camera by field of view.

    Parameters
    ----------
    yfov : float
        Vertical field of view in radians, within (0, pi).
    aspect : float, optional
        Width over height; the image's when not given.
    znear : float
        Distance of the near clip plane in metres (default 0.05).
    zfar : float, optional
        Distance of the far clip plane; None (the default) for no far plane.
    """

    def __init__(self, yfov: float, aspect: float | None = None, znear: float = 0.05, zfar: float | None = None):
        self.yfov = _checks.number(yfov, "yfov", positive=True)
        if self.yfov >= np.pi:
            raise _errors.ValueError(f"yfov must be below pi radians, got {self.yfov}")
        self.aspect = None if aspect is None else _checks.number(aspect, "aspect", positive=True)
        self.znear, self.zfar = _clip_planes(znear, zfar)

    def projection(self, width: int, height: int) -> np.ndarray:
        aspect = self.aspect if self.aspect is not None else width / height
        focal = 1.0 / np.tan(self.yfov / 2.0)
        matrix = np.zeros((4, 4))
        matrix[0, 0] = focal / aspect
        matrix[1, 1] = focal
        matrix[2, 2], matrix[2, 3] = _depth_rows(self.znear, self.zfar)
        matrix[3, 2] = -1.0
        return matrix

    def __repr__(self) -> str:
        return f"PerspectiveCamera(yfov={self.yfov}, aspect={self.aspect}, znear={self.znear}, zfar={self.zfar})"


class OrthographicCamera(Camera):
    """A parallel projection.

    Parameters
    ----------
    xmag, ymag : float
        Half the width and half the height of the view in metres.
    znear, zfar : float
        Distances of the clip planes in metres (defaults 0.05 and 100).
    """

    def __init__(self, xmag: float, ymag: float, znear: float = 0.05, zfar: float = 100.0):
        self.xmag = _checks.number(xmag, "xmag", positive=True)
        self.ymag = _checks.number(ymag, "ymag", positive=True)
        if zfar is None:
            raise _errors.ValueError("an orthographic camera needs zfar")
        self.znear, self.zfar = _clip_planes(znear, zfar)

    @property
    def orthographic(self) -> bool:
        return True

    def projection(self, width: int, height: int) -> np.ndarray:
        near, far = self.znear, float(self.zfar)  # type: ignore[arg-type]
        matrix = np.eye(4)
        matrix[0, 0] = 1.0 / self.xmag
        matrix[1, 1] = 1.0 / self.ymag
        matrix[2, 2] = 2.0 / (near - far)
        matrix[2, 3] = (far + near) / (near - far)
        return matrix

    def __repr__(self) -> str:
        return f"OrthographicCamera(xmag={self.xmag}, ymag={self.ymag}, znear={self.znear}, zfar={self.zfar})"


class IntrinsicsCamera(Camera):
    """A pinhole camera by its intrinsics, in pixels: focal lengths `fx`, `fy` and principal point `cx`, `cy`
    measured from the image's top-left corner (OpenCV's K matrix). The pose still follows this package's
    convention (use :func:`opencv_to_opengl` for an OpenCV pose).

    Parameters
    ----------
    fx, fy, cx, cy : float
    width, height : int, optional
        The image size the intrinsics belong to; when given, rendering at another size raises ValueError.
    znear : float
        Near clip plane in metres (default 0.05).
    zfar : float, optional
        Far clip plane; None (the default) for none.
    """

    def __init__(
        self,
        fx: float,
        fy: float,
        cx: float,
        cy: float,
        width: int | None = None,
        height: int | None = None,
        znear: float = 0.05,
        zfar: float | None = None,
    ):
        self.fx = _checks.number(fx, "fx", positive=True)
        self.fy = _checks.number(fy, "fy", positive=True)
        self.cx = _checks.number(cx, "cx")
        self.cy = _checks.number(cy, "cy")
        self.width = None if width is None else _checks.count(width, "width")
        self.height = None if height is None else _checks.count(height, "height")
        self.znear, self.zfar = _clip_planes(znear, zfar)

    @classmethod
    def from_matrix(
        cls, K: Any, width: int | None = None, height: int | None = None, **planes: Any
    ) -> IntrinsicsCamera:
        """The camera of a (3, 3) OpenCV intrinsics matrix `K` (no skew)."""
        matrix = np.asarray(K, dtype=np.float64)
        if matrix.shape != (3, 3):
            raise _errors.ValueError(f"K must have shape (3, 3), got {matrix.shape}")
        if matrix[0, 1] != 0:
            raise _errors.ValueError("K has a skew term, which this camera cannot show")
        return cls(matrix[0, 0], matrix[1, 1], matrix[0, 2], matrix[1, 2], width, height, **planes)

    @property
    def matrix(self) -> np.ndarray:
        """The (3, 3) OpenCV intrinsics matrix K."""
        return np.array([[self.fx, 0.0, self.cx], [0.0, self.fy, self.cy], [0.0, 0.0, 1.0]])

    def projection(self, width: int, height: int) -> np.ndarray:
        if (self.width is not None and self.width != width) or (self.height is not None and self.height != height):
            raise _errors.ValueError(
                f"the intrinsics belong to a {self.width} x {self.height} image; the renderer draws {width} x {height}"
            )
        matrix = np.zeros((4, 4))
        matrix[0, 0] = 2.0 * self.fx / width
        matrix[1, 1] = 2.0 * self.fy / height
        matrix[0, 2] = 1.0 - 2.0 * self.cx / width
        matrix[1, 2] = 2.0 * self.cy / height - 1.0
        matrix[2, 2], matrix[2, 3] = _depth_rows(self.znear, self.zfar)
        matrix[3, 2] = -1.0
        return matrix

    def __repr__(self) -> str:
        return (
            f"IntrinsicsCamera(fx={self.fx}, fy={self.fy}, cx={self.cx}, cy={self.cy}, size={self.width}x{self.height})"
        )

"""Geometry: a triangle mesh or a point cloud, with one material."""

from __future__ import annotations

from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks
from .material import Material

MAX_VERTICES = 2**31 - 1


class Mesh:
    """Triangles (or points) with per-vertex normals, UVs and colours, and one :class:`Material`.

    The arrays are copied when the mesh is made; a mesh may be placed in any number of nodes and scenes.

    Parameters
    ----------
    positions : array_like, shape (n, 3)
        Vertex positions in the mesh's own frame (metres by convention).
    indices : array_like of int, shape (m, 3)
        Triangles as vertex indices, counter-clockwise seen from the front.
    normals : array_like, shape (n, 3), optional
        Vertex normals; computed from the triangles (area-weighted) when not given.
    uvs : array_like, shape (n, 2), optional
        Texture coordinates, v = 0 at the bottom row of a texture image (OpenGL's and trimesh's convention).
    colors : array_like, shape (n, 3) or (n, 4), optional
        Linear vertex colours, multiplied into the base colour: floats within 0 .. 1 or uint8.
    material : Material, optional
        A new default (white, rough, metallic 1) material when not given, as glTF specifies.

    Raises
    ------
    ValueError
        For a mesh without vertices or faces, indices outside the vertices, NaN or infinite values, and arrays
        of the wrong shape.
    TypeError
        For arrays that do not hold numbers, or a material that is not a Material.
    """

    def __init__(
        self,
        positions: Any,
        indices: Any,
        *,
        normals: Any = None,
        uvs: Any = None,
        colors: Any = None,
        material: Material | None = None,
    ) -> None:
        self._set_vertices(positions, normals=None, uvs=uvs, colors=colors, material=material)
        self.primitive = "triangles"
        self.indices = _triangles(indices, len(self.positions))
        self.normals = (
            _checks.float_rows(normals, "normals", (3,), length=len(self.positions))
            if normals is not None
            else vertex_normals(self.positions, self.indices)
        )
        self.sizes = np.ones(len(self.positions), np.float32)

    @classmethod
    def points(cls, positions: Any, *, colors: Any = None, sizes: Any = 1.0) -> Mesh:
        """A point cloud: one point per row of `positions` (n, 3), with per-point `colors` ((n, 3) or (n, 4),
        floats within 0 .. 1 or uint8) and `sizes` in pixels (one number or n of them, each 1 .. 1024). Points
        are unlit: they show their colour.

        Raises
        ------
        ValueError
            For an empty cloud, NaN values, wrong shapes or sizes outside 1 .. 1024.
        """
        mesh = cls.__new__(cls)
        mesh._set_vertices(positions, normals=None, uvs=None, colors=colors, material=Material(unlit=True))
        mesh.primitive = "points"
        count = len(mesh.positions)
        mesh.indices = np.arange(count, dtype=np.uint32)
        mesh.normals = np.zeros((count, 3), np.float32)
        sizes = np.broadcast_to(np.asarray(sizes, dtype=np.float64), (count,)) if np.ndim(sizes) == 0 else sizes
        mesh.sizes = _checks.float_rows(np.asarray(sizes).reshape(-1, 1), "sizes", (1,), length=count).reshape(-1)
        if (mesh.sizes < 1).any() or (mesh.sizes > 1024).any():
            raise _errors.ValueError("sizes must lie within 1 .. 1024 pixels")
        return mesh

    @classmethod
    def from_trimesh(cls, source: Any, *, material: Material | None = None) -> Mesh | list[Mesh]:
        """A Mesh from a `trimesh.Trimesh` (its normals, UVs, vertex colours and material), a
        `trimesh.PointCloud`, or a list of Meshes from a `trimesh.Scene`, one per geometry placed in it with the
        scene graph's transform applied to its vertices. `material` replaces the one trimesh gives.

        Raises
        ------
        TypeError
            For anything else; ValueError as Mesh does (a mesh without faces, for instance).
        """
        from ._trimesh import mesh_from_trimesh

        return mesh_from_trimesh(source, material)

    def _set_vertices(self, positions: Any, *, normals: Any, uvs: Any, colors: Any, material: Any) -> None:
        self.positions = _checks.float_rows(positions, "positions", (3,))
        count = len(self.positions)
        if count == 0:
            raise _errors.ValueError("positions is empty: a mesh needs vertices")
        if count > MAX_VERTICES:
            raise _errors.OverflowError(f"{count} vertices is more than a mesh can hold ({MAX_VERTICES})")
        self.uvs = _checks.float_rows(uvs, "uvs", (2,), length=count) if uvs is not None else None
        self.colors = _colors(colors, count) if colors is not None else None
        if material is None:
            material = Material()
        if not isinstance(material, Material):
            raise _errors.TypeError(f"material must be a renderer_scene.Material, not {type(material).__name__}")
        self.material = material

    @property
    def bounds(self) -> np.ndarray:
        """The axis-aligned bounds of the positions, a (2, 3) array: minimum and maximum."""
        return np.stack([self.positions.min(axis=0), self.positions.max(axis=0)])

    def __repr__(self) -> str:
        what = f"{len(self.indices)} triangles" if self.primitive == "triangles" else "points"
        return f"Mesh(vertices={len(self.positions)}, {what}, material={self.material!r})"


def _triangles(indices: Any, vertex_count: int) -> np.ndarray:
    if indices is None:
        raise _errors.ValueError("indices is None: a mesh needs faces (use Mesh.points for a point cloud)")
    array = np.asarray(indices)
    if array.dtype.kind not in "iu":
        raise _errors.TypeError(f"indices must be integers, got dtype {array.dtype}")
    if array.ndim != 2 or array.shape[1] != 3:
        raise _errors.ValueError(f"indices must have shape (m, 3), got {array.shape}")
    if len(array) == 0:
        raise _errors.ValueError("indices is empty: a mesh needs faces")
    if array.min() < 0 or array.max() >= vertex_count:
        raise _errors.ValueError(
            f"indices must lie within 0 .. {vertex_count - 1} (the vertices), got {array.min()} .. {array.max()}"
        )
    return np.ascontiguousarray(array, dtype=np.uint32)


def _colors(colors: Any, count: int) -> np.ndarray:
    array = np.asarray(colors)
    scale = 255.0 if array.dtype == np.uint8 else 1.0
    rows = _checks.float_rows(array, "colors", (3, 4), length=count) / np.float32(scale)
    if (rows < 0).any() or (rows > 1).any():
        raise _errors.ValueError("colors must lie within 0 .. 1 (floats) or be uint8")
    if rows.shape[1] == 3:
        rows = np.column_stack([rows, np.ones(count, np.float32)])
    return np.ascontiguousarray(rows, dtype=np.float32)


def vertex_normals(positions: np.ndarray, indices: np.ndarray) -> np.ndarray:
    """Area-weighted vertex normals of a triangle mesh (unit length; zero for vertices of no triangle)."""
    triangles = positions[indices].astype(np.float64)
    face = np.cross(triangles[:, 1] - triangles[:, 0], triangles[:, 2] - triangles[:, 0])
    normals = np.zeros(positions.shape, np.float64)
    for corner in range(3):
        np.add.at(normals, indices[:, corner], face)
    length = np.linalg.norm(normals, axis=1, keepdims=True)
    return np.divide(normals, length, out=np.zeros_like(normals), where=length > 0).astype(np.float32)

"""trimesh objects to this package's meshes and scenes. trimesh reads the files (glTF/GLB, OBJ + MTL, PLY, STL,
...); nothing here parses a file itself."""

from __future__ import annotations

import os
from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from .material import Material
from .mesh import Mesh


def _trimesh() -> Any:
    try:
        import trimesh
    except ImportError as error:
        raise ImportError("reading meshes needs trimesh: pip install 'renderer_bindings[scene]'") from error
    return trimesh


def mesh_from_trimesh(source: Any, material: Material | None) -> Mesh | list[Mesh]:
    trimesh = _trimesh()
    if isinstance(source, trimesh.Scene):
        return [_bake(mesh, pose) for mesh, pose, _ in placements(source, material)]
    if isinstance(source, trimesh.Trimesh):
        return _mesh(source, material)
    if isinstance(source, trimesh.PointCloud):
        return _points(source)
    raise _errors.TypeError(f"from_trimesh takes a trimesh Trimesh, PointCloud or Scene, not {type(source).__name__}")


def placements(scene: Any, material: Material | None = None) -> list[tuple[Mesh, np.ndarray, str]]:
    """(mesh, world pose, node name) for every geometry the trimesh scene places; one Mesh per geometry, shared
    by its placements. Geometry of other kinds (paths) is left out."""
    trimesh = _trimesh()
    converted: dict[str, Mesh] = {}
    result = []
    for node_name in scene.graph.nodes_geometry:
        transform, geometry_name = scene.graph[node_name]
        geometry = scene.geometry[geometry_name]
        if geometry_name not in converted:
            if isinstance(geometry, trimesh.Trimesh):
                if len(geometry.faces) == 0:
                    continue
                converted[geometry_name] = _mesh(geometry, material)
            elif isinstance(geometry, trimesh.PointCloud):
                converted[geometry_name] = _points(geometry)
            else:
                continue
        result.append((converted[geometry_name], np.asarray(transform, dtype=np.float64), str(node_name)))
    return result


def load(path: str | os.PathLike[str]) -> Any:
    """A :class:`Scene` from a file trimesh reads: glTF/GLB (with materials and textures), OBJ + MTL, PLY, STL
    and the rest of trimesh's formats; one node per placed geometry, with the file's node names.

    Raises
    ------
    FileNotFoundError
        For a path that does not exist; ValueError for a file trimesh cannot read or one without geometry.
    """
    from .scene import Scene

    trimesh = _trimesh()
    path = os.fspath(path)
    if not os.path.isfile(path):
        raise FileNotFoundError(f"no such file: {path!r}")
    try:
        loaded = trimesh.load(path, force="scene")
    except Exception as error:  # trimesh raises many kinds for files it cannot read
        raise _errors.ValueError(f"trimesh cannot read {path!r}: {error}") from error
    scene = Scene()
    for mesh, pose, name in placements(loaded):
        scene.add(mesh, pose=pose, name=name)
    if not scene.mesh_nodes:
        raise _errors.ValueError(f"{path!r} holds no triangles or points")
    return scene


def _bake(mesh: Mesh, pose: np.ndarray) -> Mesh:
    positions = mesh.positions @ pose[:3, :3].T + pose[:3, 3]
    if mesh.primitive == "points":
        return Mesh.points(positions, colors=mesh.colors, sizes=mesh.sizes)
    normal_matrix = np.linalg.inv(pose[:3, :3]).T
    normals = mesh.normals @ normal_matrix.T
    normals /= np.maximum(np.linalg.norm(normals, axis=1, keepdims=True), 1e-12)
    return Mesh(positions, mesh.indices, normals=normals, uvs=mesh.uvs, colors=mesh.colors, material=mesh.material)


def _mesh(source: Any, material: Material | None) -> Mesh:
    if len(source.faces) == 0:
        raise _errors.ValueError("the trimesh mesh has no faces")
    visual = source.visual
    uvs = colors = None
    found = None
    kind = getattr(visual, "kind", None)
    if kind == "texture":
        if getattr(visual, "uv", None) is not None and len(visual.uv) == len(source.vertices):
            uvs = visual.uv
        if getattr(visual, "material", None) is not None:
            found = material_from_trimesh(visual.material)
    elif kind in ("vertex", "face"):
        colors = visual.vertex_colors
    return Mesh(
        source.vertices,
        source.faces,
        normals=_stored_normals(source),
        uvs=uvs,
        colors=colors,
        material=material or found,
    )


def _stored_normals(source: Any) -> Any:
    """The normals a file gave the mesh, or None to have Mesh compute them: trimesh computes its own slowly
    without SciPy (minutes for 80,000 triangles), so only normals it already holds are taken."""
    try:
        return source._cache["vertex_normals"] if "vertex_normals" in source._cache else None
    except (AttributeError, KeyError, TypeError):
        return None


def _points(source: Any) -> Mesh:
    colors = getattr(source, "colors", None)
    if colors is not None and len(colors) != len(source.vertices):
        colors = None
    return Mesh.points(source.vertices, colors=colors)


def material_from_trimesh(source: Any) -> Material:
    """A Material from a trimesh material (PBRMaterial, or a SimpleMaterial converted to one)."""
    if not hasattr(source, "baseColorFactor") and hasattr(source, "to_pbr"):
        source = source.to_pbr()
    base = _factor(getattr(source, "baseColorFactor", None), 4, (1.0, 1.0, 1.0, 1.0))
    mode = getattr(source, "alphaMode", None)
    cutoff = getattr(source, "alphaCutoff", None)
    return Material(
        base_color=base,
        base_color_texture=getattr(source, "baseColorTexture", None),
        metallic=_scalar(getattr(source, "metallicFactor", None), 1.0),
        roughness=_scalar(getattr(source, "roughnessFactor", None), 1.0),
        metallic_roughness_texture=getattr(source, "metallicRoughnessTexture", None),
        normal_texture=getattr(source, "normalTexture", None),
        emissive=_factor(getattr(source, "emissiveFactor", None), 3, (0.0, 0.0, 0.0)),
        emissive_texture=getattr(source, "emissiveTexture", None),
        occlusion_texture=getattr(source, "occlusionTexture", None),
        alpha_mode=str(mode).lower() if mode else "opaque",
        alpha_cutoff=0.5 if cutoff is None else float(cutoff),
        double_sided=bool(getattr(source, "doubleSided", False) or False),
    )


def _factor(value: Any, size: int, default: tuple[float, ...]) -> np.ndarray:
    if value is None:
        return np.array(default)
    array = np.asarray(value).reshape(-1)[:size]
    if array.dtype == np.uint8 or array.max(initial=0) > 1.0:
        array = array / 255.0
    if array.size < size:
        array = np.concatenate([array, np.array(default[array.size :])])
    return np.clip(array.astype(np.float64), 0.0, 1.0 if size == 4 else None)


def _scalar(value: Any, default: float) -> float:
    return default if value is None else float(np.clip(float(value), 0.0, 1.0))

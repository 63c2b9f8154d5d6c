"""A loaded mesh rendered to colour, depth and instance ids in one call, shown side by side, with a sun that
casts shadows.

    python examples/scene_render.py out/scene_render.png [--mesh model.glb] [--size 256]

Without --mesh it builds a few shapes on a floor with trimesh. Needs the scene extra:
pip install 'renderer_bindings[scene]'.
"""

from __future__ import annotations

import argparse
from pathlib import Path
from typing import Any

import numpy as np

import renderer_draw as rd
import renderer_scene as rs


def shapes_scene() -> rs.Scene:
    """A box, a sphere and a torus on a floor."""
    import trimesh

    scene = rs.Scene(ambient=(0.12, 0.12, 0.14))
    floor = single_mesh(trimesh.creation.box((4.0, 4.0, 0.1)), rs.Material((0.7, 0.7, 0.7, 1)))
    scene.add(floor, _translation(0, 0, -0.05), instance_id=1)
    for number, (shape, colour, place) in enumerate(
        [
            (trimesh.creation.box((0.5, 0.5, 0.5)), (0.9, 0.3, 0.2, 1), (-0.7, 0.2, 0.25)),
            (trimesh.creation.icosphere(subdivisions=3, radius=0.35), (0.2, 0.5, 0.9, 1), (0.3, -0.4, 0.35)),
            (trimesh.creation.torus(0.3, 0.1), (0.9, 0.8, 0.2, 1), (0.6, 0.6, 0.1)),
        ]
    ):
        material = rs.Material(colour, metallic=0.0, roughness=0.5)
        scene.add(single_mesh(shape, material), _translation(*place), instance_id=2 + number)
    return scene


def single_mesh(shape: Any, material: rs.Material) -> rs.Mesh:
    """The Mesh of one trimesh shape (a trimesh Scene would give a list)."""
    mesh = rs.Mesh.from_trimesh(shape, material=material)
    assert isinstance(mesh, rs.Mesh)
    return mesh


def _translation(x: float, y: float, z: float) -> np.ndarray:
    pose = np.eye(4)
    pose[:3, 3] = x, y, z
    return pose


def mesh_scene(path: Path) -> rs.Scene:
    """The meshes of `path` (glTF, OBJ, PLY ...), one instance id per placed mesh."""
    loaded = rs.load(path)
    scene = rs.Scene(ambient=(0.12, 0.12, 0.14))
    for number, node in enumerate(loaded.mesh_nodes):
        scene.add(node.item, loaded.world_pose(node), instance_id=1 + number)
    return scene


def false_colour(ids: np.ndarray) -> np.ndarray:
    """Instance ids as distinct colours, black where nothing is drawn."""
    palette = np.random.default_rng(7).integers(60, 256, (int(ids.max()) + 1, 3)).astype(np.uint8)
    palette[0] = 0
    coloured: np.ndarray = palette[ids]
    return coloured


def depth_image(depth: np.ndarray) -> np.ndarray:
    """Depth as grey levels, near bright, nothing drawn black."""
    drawn = depth > 0
    grey = np.zeros(depth.shape, np.uint8)
    if drawn.any():
        near, far = depth[drawn].min(), depth[drawn].max()
        grey[drawn] = (255 - 200 * (depth[drawn] - near) / max(far - near, 1e-6)).astype(np.uint8)
    return np.repeat(grey[..., None], 3, axis=2)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=Path, help="the PNG to write")
    parser.add_argument("--mesh", type=Path, help="a mesh file to render instead of the built-in shapes")
    parser.add_argument("--size", type=int, default=256)
    args = parser.parse_args()

    scene = mesh_scene(args.mesh) if args.mesh else shapes_scene()
    low, high = scene.bounds
    centre, radius = (low + high) / 2, max(float(np.linalg.norm(high - low)) / 2, 1e-3)
    scene.add(rs.DirectionalLight(intensity=3.0, shadows=True), rs.look_at(centre + (1.5, -1.0, 3.0), centre))
    scene.add(rs.PerspectiveCamera(yfov=0.8), rs.look_at(centre + np.array((0.0, -1.0, 0.75)) * radius, centre))
    with rs.Renderer(args.size, args.size, samples=4) as renderer:
        images = renderer.render(scene, outputs=("color", "depth", "instance"))
    picture = np.concatenate([images["color"], depth_image(images["depth"]), false_colour(images["instance"])], axis=1)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    rd.save_image(str(args.out), picture)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()

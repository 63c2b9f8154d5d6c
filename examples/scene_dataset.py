"""A training-data generator: a handful of meshes in random poses per scene, K cameras per scene, rendered on
local Dask workers that each load the scenes once.

    python examples/scene_dataset.py out/dataset [--scenes 4] [--cameras 6] [--workers 2] [--size 128]

For each frame i it writes, in the output folder:
  color_{i:05d}.png     sRGB colour (written by renderer_batch, atomically)
  depth_{i:05d}.png     depth as 16-bit unsigned millimetres (0: nothing drawn); depth_scale in the JSON
  instance_{i:05d}.png  instance ids as 16-bit values (0: background)
  frame_{i:05d}.json    the intrinsics K, image size, camera pose (camera to world, OpenCV and OpenGL
                        conventions), every object's id, label and pose, and depth_scale (metres per unit)
Needs the batch and scene extras: pip install 'renderer_bindings[batch,scene]'.
"""

from __future__ import annotations

import argparse
import json
import math
import os
from collections.abc import Callable
from pathlib import Path
from typing import Any

import numpy as np

import renderer_batch
import renderer_draw as rd
import renderer_scene as rs

DEPTH_SCALE = 0.001  # metres per unit of the depth PNGs: millimetres
FOCAL = 1.1  # focal length in image widths


def build_scene(index: int) -> rs.Scene:
    """Scene `index`: a few shapes in random poses on a floor, the same in every process (seeded)."""
    import trimesh

    rng = np.random.default_rng(1000 + index)
    scene = rs.Scene(ambient=(0.15, 0.15, 0.15))
    floor = trimesh.creation.box((4.0, 4.0, 0.1))
    scene.add(one_mesh(floor, rs.Material(base_color=(0.6, 0.6, 0.6, 1), metallic=0.0)),
              _translation(0, 0, -0.05), label=1, instance_id=1)  # fmt: skip
    shapes: list[Callable[[], Any]] = [
        lambda: trimesh.creation.box((0.4, 0.3, 0.5)),
        lambda: trimesh.creation.icosphere(subdivisions=3, radius=0.25),
        lambda: trimesh.creation.cylinder(radius=0.15, height=0.6),
        lambda: trimesh.creation.capsule(height=0.4, radius=0.12),
        lambda: trimesh.creation.torus(0.25, 0.08),
    ]
    for number in range(int(rng.integers(3, 6))):
        kind = int(rng.integers(len(shapes)))
        colour = (*rng.uniform(0.2, 1.0, 3), 1.0)
        material = rs.Material(base_color=colour, metallic=float(rng.uniform(0, 0.3)), roughness=0.5)
        pose = _random_rotation(rng)
        pose[:3, 3] = (*rng.uniform(-1.0, 1.0, 2), 0.35)
        scene.add(one_mesh(shapes[kind](), material), pose, label=2 + kind, instance_id=2 + number)
    sun = rs.look_at((2.0, -1.0, 4.0), (0, 0, 0))
    scene.add(rs.DirectionalLight(intensity=3.0), sun)
    return scene


def one_mesh(shape: Any, material: rs.Material) -> rs.Mesh:
    """The mesh of one trimesh shape (from_trimesh gives a list for a trimesh Scene)."""
    mesh = rs.Mesh.from_trimesh(shape, material=material)
    assert isinstance(mesh, rs.Mesh)
    return mesh


def camera_jobs(scenes: int, cameras: int, size: int, out: Path) -> list[dict[str, Any]]:
    """One job per frame: scene index, camera pose (OpenGL convention) and intrinsics, file stem."""
    rng = np.random.default_rng(7)
    jobs: list[dict[str, Any]] = []
    for scene in range(scenes):
        for camera in range(cameras):
            angle = 2 * math.pi * (camera + rng.uniform(0, 0.5)) / cameras
            eye = (3.2 * math.cos(angle), 3.2 * math.sin(angle), rng.uniform(1.5, 3.0))
            jobs.append(
                {
                    "index": len(jobs),
                    "scene": scene,
                    "pose": rs.look_at(eye, (0, 0, 0.2)),
                    "K": np.array([[FOCAL * size, 0, size / 2], [0, FOCAL * size, size / 2], [0, 0, 1]]),
                    "out": str(out),
                }
            )
    return jobs


class Worker:
    """What each worker process keeps: the scenes (built once) and a Renderer. The renderer has its own
    headless window (OpenGL 4.3; the batch's window is 3.3) and makes it current only while it draws."""

    def __init__(self, window: Any, scenes: int, size: int) -> None:
        self.renderer = rs.Renderer(size, size)
        rd.make_current(window)  # a new window's context is current: give the batch its own back
        self.scenes = [build_scene(index) for index in range(scenes)]
        self.size = size


def render_job(worker: Worker, job: dict[str, Any], target: Any) -> None:
    """Renders one frame: colour into the batch's target, depth, ids and the JSON beside it."""
    from PIL import Image

    scene = worker.scenes[job["scene"]]
    camera = rs.IntrinsicsCamera.from_matrix(job["K"], worker.size, worker.size, znear=0.05, zfar=50.0)
    out = worker.renderer.render(scene, camera, ("color", "depth", "instance"), pose=job["pose"], rgba=True)
    # The batch writes the target's attachment 0 as the colour PNG: rows given bottom first, as GL stores them.
    target.color_textures[0].write(np.ascontiguousarray(out["color"][::-1]))
    folder, stem = Path(job["out"]), f"{job['index']:05d}"
    millimetres = np.round(out["depth"] / DEPTH_SCALE)
    if millimetres.max() > 65535:
        raise ValueError("depth beyond 65.535 m does not fit a 16-bit PNG in millimetres")
    _save_atomically(Image.fromarray(millimetres.astype(np.uint16)), folder / f"depth_{stem}.png")
    _save_atomically(Image.fromarray(out["instance"].astype(np.uint16)), folder / f"instance_{stem}.png")
    record = {
        "image_size": [worker.size, worker.size],
        "K": np.asarray(job["K"]).tolist(),
        "camera_pose_opengl": np.asarray(job["pose"]).tolist(),
        "camera_pose_opencv": rs.opengl_to_opencv(job["pose"]).tolist(),
        "depth_scale": DEPTH_SCALE,
        "objects": [
            {"instance_id": node.instance_id, "label": node.label, "pose": scene.world_pose(node).tolist()}
            for node in scene.mesh_nodes
        ],
    }
    (folder / f"frame_{stem}.json").write_text(json.dumps(record, indent=1))


def _save_atomically(image: Any, path: Path) -> None:
    partial = path.with_name(path.name + ".partial")
    image.save(partial, format="PNG")
    os.replace(partial, path)


def generate(out: Path, scenes: int, cameras: int, workers: int, size: int, progress: bool = True) -> Any:
    """Renders the dataset into `out` on `workers` local Dask workers (0: in this process)."""
    out.mkdir(parents=True, exist_ok=True)
    jobs = camera_jobs(scenes, cameras, size, out)

    def setup(window: Any) -> Worker:
        return Worker(window, scenes, size)

    def run(client: Any) -> renderer_batch.BatchResult:
        return renderer_batch.render_batch(
            jobs, setup, render_job, width=size, height=size, client=client, out_dir=out,
            filename="color_{index:05d}.png", progress=progress,
        )  # fmt: skip

    if workers == 0:
        return run(None)
    with renderer_batch.local_client(workers) as client:
        return run(client)


def _translation(x: float, y: float, z: float) -> np.ndarray:
    pose = np.eye(4)
    pose[:3, 3] = x, y, z
    return pose


def _random_rotation(rng: np.random.Generator) -> np.ndarray:
    q = rng.normal(size=4)
    w, x, y, z = q / np.linalg.norm(q)
    pose = np.eye(4)
    pose[:3, :3] = [
        [1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
        [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
        [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)],
    ]
    return pose


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=Path)
    parser.add_argument("--scenes", type=int, default=4)
    parser.add_argument("--cameras", type=int, default=6)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--size", type=int, default=128)
    args = parser.parse_args()
    result = generate(args.out, args.scenes, args.cameras, args.workers, args.size)
    print(f"wrote {len(result.frames)} frames to {args.out}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

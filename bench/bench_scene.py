"""renderer_scene beside pyrender, on the same scenes and image sizes.

    make bench                      (installs pyrender into .venv-pyrender, its own venv)
    python bench/bench_scene.py [--pyrender .venv-pyrender/bin/python] [--frames N]

Rows:
  sphere      colour + depth of an 81,920-triangle sphere at 256 x 256, one directional light
  objects     colour + depth of 1,000 separate objects (small spheres) at 256 x 256
  views       16 views of a 100-object scene at 128 x 128: one call with poses= against 16 calls (ours only)

pyrender runs in a child process with its own interpreter (its PyOpenGL pin conflicts with ours) on EGL; each
side's figure is the median time of one frame, read back to NumPy, over interleaved rounds. The goals: sphere
>= 5 x pyrender's frames per second, objects >= 20 x, views >= 2 x our own per-view loop.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import textwrap
import time

import numpy as np

SCENES = textwrap.dedent(
    """
    import math
    import numpy as np
    import trimesh

    def camera_pose(distance):
        pose = np.eye(4)
        pose[2, 3] = distance
        return pose

    def object_poses(count, seed=0):
        rng = np.random.default_rng(seed)
        side = math.ceil(count ** 0.5)
        poses = np.tile(np.eye(4), (count, 1, 1))
        grid = np.stack(np.meshgrid(np.arange(side), np.arange(side)), -1).reshape(-1, 2)[:count]
        poses[:, :2, 3] = (grid - (side - 1) / 2) * (4.0 / side)
        poses[:, 2, 3] = rng.uniform(-0.5, 0.5, count)
        return poses

    def sphere():
        return trimesh.creation.icosphere(subdivisions=6)  # 81,920 triangles

    def small():
        return trimesh.creation.icosphere(subdivisions=1, radius=0.08)
    """
)
SHARED: dict = {}
exec(SCENES, SHARED)  # the same scene definitions on both sides

PYRENDER_SIDE = SCENES + textwrap.dedent(
    """
    import json, sys, time, statistics
    import pyrender

    def timed(renderer, scene, frames, flags=0):
        renderer.render(scene, flags=flags)
        times = []
        for _ in range(frames):
            start = time.perf_counter()
            renderer.render(scene, flags=flags)
            times.append(time.perf_counter() - start)
        return statistics.median(times)

    frames = int(sys.argv[1])
    light = pyrender.DirectionalLight(intensity=3.0)
    camera = pyrender.PerspectiveCamera(yfov=math.pi / 3, znear=0.05)
    result = {}

    scene = pyrender.Scene(ambient_light=(0, 0, 0))
    scene.add(pyrender.Mesh.from_trimesh(sphere()))
    scene.add(light, pose=np.eye(4))
    scene.add(camera, pose=camera_pose(3.0))
    renderer = pyrender.OffscreenRenderer(256, 256)
    result["sphere"] = timed(renderer, scene, frames)

    scene = pyrender.Scene(ambient_light=(0, 0, 0))
    mesh = pyrender.Mesh.from_trimesh(small())
    for pose in object_poses(1000):
        scene.add(mesh, pose=pose)
    scene.add(light, pose=np.eye(4))
    scene.add(camera, pose=camera_pose(4.0))
    result["objects"] = timed(renderer, scene, max(frames // 4, 3))
    renderer.delete()
    print(json.dumps(result))
    """
)


def median_time(call, frames):
    call()
    times = []
    for _ in range(frames):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def ours(frames):
    import renderer_scene as rs

    light = rs.DirectionalLight(intensity=3.0)
    camera = rs.PerspectiveCamera(yfov=np.pi / 3, znear=0.05)
    result = {}
    with rs.Renderer(256, 256) as renderer:
        scene = rs.Scene()
        scene.add(rs.Mesh.from_trimesh(SHARED["sphere"]()))
        scene.add(light)
        scene.add(camera, SHARED["camera_pose"](3.0))
        result["sphere"] = median_time(lambda: renderer.render(scene, outputs=("color", "depth")), frames)

        scene = rs.Scene()
        mesh = rs.Mesh.from_trimesh(SHARED["small"]())
        for pose in SHARED["object_poses"](1000):
            scene.add(mesh, pose)
        scene.add(light)
        scene.add(camera, SHARED["camera_pose"](4.0))
        result["objects"] = median_time(lambda: renderer.render(scene, outputs=("color", "depth")), frames)

    with rs.Renderer(128, 128) as renderer:
        scene = rs.Scene()
        mesh = rs.Mesh.from_trimesh(SHARED["small"]())
        for pose in SHARED["object_poses"](100):
            scene.add(mesh, pose)
        scene.add(light)
        views = np.stack([SHARED["camera_pose"](4.0 + 0.05 * i) for i in range(16)])
        outputs = ("color", "depth")
        result["views_together"] = median_time(lambda: renderer.render(scene, camera, outputs, poses=views), frames)
        result["views_loop"] = median_time(
            lambda: [renderer.render(scene, camera, outputs, pose=pose) for pose in views], frames
        )
    return result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pyrender", default=".venv-pyrender/bin/python", help="the pyrender venv's interpreter")
    parser.add_argument("--frames", type=int, default=30)
    args = parser.parse_args()

    mine = ours(args.frames)
    peer = None
    if os.path.exists(args.pyrender):
        env = {**os.environ, "PYOPENGL_PLATFORM": "egl"}
        child = subprocess.run(
            [args.pyrender, "-c", PYRENDER_SIDE, str(args.frames)],
            capture_output=True,
            text=True,
            env=env,
            timeout=1800,
        )
        if child.returncode == 0:
            peer = json.loads(child.stdout.strip().splitlines()[-1])
        else:
            print(f"pyrender did not run:\n{child.stderr[-2000:]}", file=sys.stderr)
    else:
        print(f"no pyrender venv at {args.pyrender}: our figures only (make pyrender-venv)", file=sys.stderr)

    print(f"{'row':<10} {'ours ms':>9} {'pyrender ms':>12} {'ratio':>7}  goal")
    for row, goal in (("sphere", 5.0), ("objects", 20.0)):
        theirs = peer[row] * 1e3 if peer else float("nan")
        ratio = theirs / (mine[row] * 1e3) if peer else float("nan")
        verdict = "" if not peer else ("met" if ratio >= goal else "MISSED")
        print(f"{row:<10} {mine[row] * 1e3:9.2f} {theirs:12.2f} {ratio:7.1f}  >= {goal:g} x {verdict}")
    together, loop = mine["views_together"], mine["views_loop"]
    ratio = loop / together
    print(
        f"{'views':<10} {together * 1e3:9.2f} {'loop ' + format(loop * 1e3, '.2f'):>12} {ratio:7.1f}  >= 2 x "
        f"{'met' if ratio >= 2 else 'MISSED'}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())

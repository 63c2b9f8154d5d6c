"""Render many poses of the demo cube on a Dask cluster and compare 1 worker with several.

    python examples/batch_render.py                      # 200 poses, 1 then 2 local workers
    python examples/batch_render.py --poses 32 --workers 2 --out out/batch
    python examples/batch_render.py --scheduler tcp://scheduler-host:8786   # an existing cluster

On a LocalCluster, each worker is a spawned process with one headless window and one
llvmpipe thread (--lp-threads); frames go to --out as PNG files, written atomically.
Needs the batch extra: pip install 'renderer_bindings[batch]'.
"""

import argparse
import math
import os
from pathlib import Path
from typing import TYPE_CHECKING

import numpy as np
from numpy.typing import NDArray

import renderer_batch
import renderer_bindings as rb
import renderer_draw as rd
from scene import (
    FRAGMENT_SHADER,
    VERTEX_SHADER,
    checkerboard,
    cube_vertex_array,
    draw_cube,
    look_at,
    perspective,
    rotation,
)  # fmt: skip

if TYPE_CHECKING:
    import distributed

SIZE = 256
SAMPLES = 4
CLEAR_COLOR = (0.08, 0.09, 0.12, 1.0)

Pose = tuple[float, float]
Scene = tuple[rb.Program, rb.VertexArray, rb.Texture, NDArray[np.float32]]


def poses(count: int) -> list[Pose]:
    """(angle about y, angle about x) pairs: a turn around y while tipping back and forth, no two alike."""
    return [(2.2 * math.pi * i / count, 0.5 + 0.3 * math.sin(2 * math.pi * i / count)) for i in range(count)]


def setup_scene(window: rb.Window) -> Scene:
    """Runs once per worker: the cube, its texture, shaders and camera."""
    program = rb.Program("cube", VERTEX_SHADER, FRAGMENT_SHADER)
    if not program.linked:
        raise RuntimeError(f"the cube's shaders did not link: {rd.info_log(program)}")
    texture = rb.Texture(rb.TextureData(checkerboard()))
    view_projection = perspective(45.0, 1.0, 0.1, 100.0) @ look_at([0, 0, 3], [0, 0, 0], [0, 1, 0])
    return program, cube_vertex_array(program), texture, view_projection


def render_pose(scene: Scene, pose: Pose, target: rd.RenderTarget) -> None:
    """Runs once per pose, with the render target bound and cleared."""
    program, vertex_array, texture, view_projection = scene
    draw_cube(program, vertex_array, texture, rotation(*pose), view_projection)


def render(client: "distributed.Client", count: int, out: Path) -> renderer_batch.BatchSummary:
    return renderer_batch.render_batch(
        poses(count), setup_scene, render_pose, width=SIZE, height=SIZE, samples=SAMPLES, clear_color=CLEAR_COLOR,
        client=client, out_dir=out, progress=False,
    ).summary  # fmt: skip


def compare_local(count: int, workers: int, lp_threads: int, out: Path) -> None:
    """Frames per second on 1 worker and on `workers`, measured one after the other in this run."""
    rates: dict[int, float] = {}
    for n in sorted({1, workers}):
        with renderer_batch.local_client(n, lp_num_threads=lp_threads) as client:
            summary = render(client, count, out)
        rates[n] = summary.frames_per_second
        print(f"{n} worker{'s' if n > 1 else ''}: {summary}")
    if workers > 1:
        print(f"speed-up with {workers} workers: {rates[workers] / rates[1]:.2f}x")
        print(f"(load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores: other processes slow both runs)")


def main() -> None:
    parser = argparse.ArgumentParser(description=(__doc__ or "").partition("\n")[0])
    parser.add_argument("--poses", type=int, default=200, help="frames to render (default 200)")
    parser.add_argument("--workers", type=int, default=2, help="local worker processes to compare with one")
    parser.add_argument("--lp-threads", type=int, default=1, help="llvmpipe threads per local worker")
    parser.add_argument("--scheduler", help="address of an existing Dask scheduler, instead of a LocalCluster")
    parser.add_argument(
        "--out", default="out/batch", help="folder for the PNG frames (default out/batch); one all workers share"
    )
    args = parser.parse_args()
    out = Path(args.out)

    if args.scheduler:
        import distributed

        with distributed.Client(args.scheduler) as client:  # type: ignore[no-untyped-call]
            # The workers import this scene from here: ship its module to them.
            client.upload_file(str(Path(__file__).with_name("scene.py")))
            print(render(client, args.poses, out))
    else:
        compare_local(args.poses, args.workers, args.lp_threads, out)
    print(f"wrote {args.poses} frames to {out.resolve()}/")


if __name__ == "__main__":
    main()

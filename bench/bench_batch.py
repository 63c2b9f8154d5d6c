"""Batch rendering throughput: the demo cube's poses on 2 Dask workers against 1 worker, and against
the same frames rendered by hand with moderngl on the same 2-worker cluster.

Goals: on a 2-core machine, 2 workers (one llvmpipe thread each) render at least 1.5 x the frames
per second of 1 worker; and renderer_batch renders at least 1.1 x the frames per second of a
hand-chunked moderngl + Dask pipeline (bench/batch_moderngl.py: one standalone context per worker,
equal chunks through client.map), in both output forms: frames written as PNG files (Pillow on the
moderngl side), and frames returned as arrays in the client (one (n, height, width, 4) array per task,
gathered by the client). Both clusters stay up through the run and everything takes turns, so load
from other processes hits all alike; the figures are medians of the rounds, and each ratio is also
given round by round (both sides of a round measured back to back). The frames are the example's:
256 x 256, 4 samples. Each pipeline keeps its scene across rounds (a renderer_batch.Renderer;
moderngl's context in a module global), and each is warmed up first.

On a machine busy with other sessions the ratio says little: Linux's autogroup scheduling gives
each session one share of the CPUs, so this session's workers split one share however many they
are. So the bench first measures what 2 processes of plain Python get done beside 1 here (the
ceiling for the ratio at this moment) and prints it beside the figures.

    make bench
    python bench/bench_batch.py [--poses 200] [--rounds 3]
"""

import argparse
import multiprocessing
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import batch_moderngl  # noqa: E402
from batch_render import CLEAR_COLOR, SAMPLES, SIZE, poses, render_pose, setup_scene  # noqa: E402

import renderer_batch  # noqa: E402

GOAL = 1.5
GOAL_MODERNGL = 1.1


def spin(seconds):
    count, end = 0, time.perf_counter() + seconds
    while time.perf_counter() < end:
        count += 1
    return count


def parallel_ceiling(seconds=1.0):
    """How much more 2 spawned processes get done than 1 in the same time, on this machine now."""
    context = multiprocessing.get_context("spawn")
    work = {}
    for processes in (1, 2):
        with context.Pool(processes) as pool:
            work[processes] = sum(pool.map(spin, [seconds] * processes))
    return work[2] / work[1]


def renderer_for(client):
    return renderer_batch.Renderer(
        client, setup_scene, width=SIZE, height=SIZE, samples=SAMPLES, clear_color=CLEAR_COLOR
    )  # fmt: skip


def ours(renderer, count, out):
    """Frames per second of the call, from the caller's clock (as by_hand is timed)."""
    start = time.perf_counter()
    frames = renderer.render(poses(count), render_pose, out_dir=out, progress=False).frames
    assert len(frames) == count
    return count / (time.perf_counter() - start)


def by_hand(client, count, out):
    start = time.perf_counter()
    if out is None:
        frames = batch_moderngl.render_arrays(client, poses(count), SIZE, SAMPLES, CLEAR_COLOR)
        assert len(frames) == count
    else:
        batch_moderngl.render(client, poses(count), out, SIZE, SAMPLES, CLEAR_COLOR)
    return count / (time.perf_counter() - start)


def same_frames(renderer, client, count=8):
    """Both pipelines give the same arrays in the client (the comparison is of the same work)."""
    ours_frames = renderer.render(poses(count), render_pose, progress=False).frames
    theirs = batch_moderngl.render_arrays(client, poses(count), SIZE, SAMPLES, CLEAR_COLOR)
    return max(int(abs(a.astype(int) - b.astype(int)).max()) for a, b in zip(ours_frames, theirs))


def rounds_text(values):
    return ", ".join(f"{value:.2f}" if value < 10 else f"{value:.1f}" for value in values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--poses", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    ceiling = parallel_ceiling()
    names = ("1", "2", "moderngl", "2 arrays", "moderngl arrays")
    rates: dict[str, list[float]] = {name: [] for name in names}
    with tempfile.TemporaryDirectory() as out:
        with renderer_batch.local_client(1) as one, renderer_batch.local_client(2) as two:
            with renderer_for(one) as renderer_one, renderer_for(two) as renderer_two:
                runs = {
                    "1": lambda: ours(renderer_one, args.poses, out),
                    "2": lambda: ours(renderer_two, args.poses, out),
                    "moderngl": lambda: by_hand(two, args.poses, out),
                    "2 arrays": lambda: ours(renderer_two, args.poses, None),
                    "moderngl arrays": lambda: by_hand(two, args.poses, None),
                }
                # Warm-up: scenes set up, first frames, moderngl's contexts made on both workers.
                for run in (renderer_one, renderer_two):
                    ours(run, 8, out)
                by_hand(two, 8, out)
                difference = same_frames(renderer_two, two)
                order = list(runs)
                for round_index in range(args.rounds):
                    for name in order if round_index % 2 == 0 else reversed(order):
                        rates[name].append(runs[name]())
    one, two, hand, arrays, hand_arrays = (statistics.median(rates[name]) for name in names)
    ratio, versus, versus_arrays = two / one, two / hand, arrays / hand_arrays
    per_round = [a / b for a, b in zip(rates["2 arrays"], rates["moderngl arrays"])]
    print(f"{os.cpu_count()} cores; load average {os.getloadavg()[0]:.1f}; {args.poses} frames per run")
    print(f"batch render, 1 worker   {one:8.1f} frames/s")
    for label, name in (
        ("batch render, 2 workers ", "2"),
        ("moderngl + Dask by hand ", "moderngl"),
        ("batch, 2 workers, arrays", "2 arrays"),
        ("moderngl by hand, arrays", "moderngl arrays"),
    ):
        median = statistics.median(rates[name])
        print(f"{label} {median:8.1f} frames/s   (rounds: {rounds_text(rates[name])})")
    print(f"ratio 2 / 1 workers      {ratio:8.2f}   goal >= {GOAL}   {'met' if ratio >= GOAL else 'MISSED'}")
    print(f"ceiling: 2 processes of plain Python did {ceiling:.2f} x the work of 1 here just before")
    print(
        f"ratio ours / moderngl    {versus:8.2f}   goal >= {GOAL_MODERNGL}   "
        f"{'met' if versus >= GOAL_MODERNGL else 'MISSED'}   (PNG files; 2 workers, same cluster, same frames)"
    )
    print(
        f"ratio ours / moderngl    {versus_arrays:8.2f}   goal >= {GOAL_MODERNGL}   "
        f"{'met' if versus_arrays >= GOAL_MODERNGL else 'MISSED'}   (arrays in the client; rounds: "
        f"{rounds_text(per_round)}; largest pixel difference {difference})"
    )


if __name__ == "__main__":
    main()

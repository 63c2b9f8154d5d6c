"""Batch rendering throughput: the demo cube's poses on 2 Dask workers against 1 worker.

Goal: on a 2-core machine, 2 workers (one llvmpipe thread each) render at least 1.5 x the
frames per second of 1 worker. Both clusters stay up through the run and take turns, so load
from other processes hits both alike; the figure is the median of the rounds. The frames are the
example's: 256 x 256, 4 samples, written as PNG files.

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

from batch_render import render  # noqa: E402

import renderer_batch  # noqa: E402

GOAL = 1.5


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--poses", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    ceiling = parallel_ceiling()
    rates = {1: [], 2: []}
    with tempfile.TemporaryDirectory() as out:
        with renderer_batch.local_client(1) as one, renderer_batch.local_client(2) as two:
            clients = {1: one, 2: two}
            for client in clients.values():  # warm-up: worker start and first frames
                render(client, 8, out)
            for round_index in range(args.rounds):
                for workers in (1, 2) if round_index % 2 == 0 else (2, 1):
                    rates[workers].append(render(clients[workers], args.poses, out).frames_per_second)
    one, two = statistics.median(rates[1]), statistics.median(rates[2])
    ratio = two / one
    print(f"{os.cpu_count()} cores; load average {os.getloadavg()[0]:.1f}; {args.poses} frames per run")
    print(f"batch render, 1 worker   {one:8.1f} frames/s")
    print(f"batch render, 2 workers  {two:8.1f} frames/s")
    print(f"ratio 2 / 1 workers      {ratio:8.2f}   goal >= {GOAL}   {'met' if ratio >= GOAL else 'MISSED'}")
    print(f"ceiling: 2 processes of plain Python did {ceiling:.2f} x the work of 1 here just before")


if __name__ == "__main__":
    main()

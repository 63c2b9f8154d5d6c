"""A real cluster: `dask scheduler` and two `dask worker` processes started from their command lines, as the
README's "existing cluster" section starts them; one worker process is killed in the middle of a batch."""

import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")
pytest.importorskip("renderer_draw")
import renderer_batch  # noqa: E402

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "examples"))
from batch_render import CLEAR_COLOR, poses, render_pose, setup_scene  # noqa: E402

SIZE = 64
JOBS = poses(48)
DASK = Path(sys.executable).with_name("dask")


class Slowly:
    """The example's frames, a tenth of a second each, so that a worker can be killed while it renders."""

    def __call__(self, scene, pose, target):
        time.sleep(0.1)
        render_pose(scene, pose, target)


def read_png(path):
    from PIL import Image

    return np.asarray(Image.open(path).convert("RGBA"))


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {seconds} s")
        time.sleep(0.1)


@pytest.fixture
def cluster(tmp_path):
    """The scheduler file of a scheduler and two workers on 127.0.0.1, each process in a session of its own so
    that it and its children are stopped together, whatever the test did."""
    scheduler_file = tmp_path / "scheduler.json"
    # Every process of a cluster needs the same environment: the scene's module (examples/) and this one.
    env = {**os.environ, "LP_NUM_THREADS": "1", "PYTHONPATH": os.pathsep.join([str(HERE.parent / "examples"),
                                                                                str(HERE), *sys.path])}  # fmt: skip
    common = ["--no-dashboard", "--scheduler-file", str(scheduler_file)]
    commands = [["scheduler", "--host", "127.0.0.1", "--port", "0", *common]] + [
        ["worker", "--host", "127.0.0.1", "--nthreads", "1", "--name", f"worker-{i}", *common] for i in range(2)
    ]
    processes = []
    logs = tmp_path / "logs"
    logs.mkdir()
    try:
        for number, command in enumerate(commands):
            with open(logs / f"{command[0]}-{number}.log", "w") as log:
                processes.append(
                    subprocess.Popen(
                        [str(DASK), *command], env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True
                    )  # fmt: skip
                )
            if number == 0:
                wait_until(scheduler_file.exists, 60, "the scheduler wrote no scheduler file")
        yield scheduler_file
    finally:
        for process in processes:
            with_group(process, signal.SIGTERM)
        for process in processes:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
            with_group(process, signal.SIGKILL)  # the nanny's worker too, if it outlived its nanny
            process.wait(timeout=20)


def with_group(process, sig):
    try:
        os.killpg(process.pid, sig)
    except ProcessLookupError:
        pass


@pytest.mark.slow
def test_a_command_line_cluster_renders_every_frame_through_a_killed_worker(cluster, tmp_path):
    reference = renderer_batch.render_batch(
        JOBS, setup_scene, render_pose, width=SIZE, height=SIZE, samples=4, clear_color=CLEAR_COLOR, progress=False
    ).frames  # fmt: skip
    out = tmp_path / "frames"
    with distributed.Client(scheduler_file=str(cluster), timeout=60) as client:
        client.wait_for_workers(2, timeout=180)
        pids = client.run(os.getpid)
        outcome = {}

        def batch():
            try:
                outcome["result"] = renderer_batch.render_batch(
                    JOBS, setup_scene, Slowly(), width=SIZE, height=SIZE, samples=4, clear_color=CLEAR_COLOR,
                    client=client, out_dir=out, progress=False, timeout=300,
                )  # fmt: skip
            except BaseException as error:  # the test reports it
                outcome["error"] = error

        runner = threading.Thread(target=batch)
        runner.start()
        wait_until(lambda: out.exists() and len(list(out.glob("frame_*.png"))) >= 6, 180, "no frames appeared")
        os.kill(next(iter(pids.values())), signal.SIGKILL)
        runner.join(330)
        assert not runner.is_alive(), "the batch did not end"
        assert "error" not in outcome, repr(outcome.get("error"))
        summary = outcome["result"].summary
        assert summary.frames == len(JOBS) and summary.retried >= 1, summary
    assert sorted(p.name for p in out.iterdir()) == [f"frame_{i:05d}.png" for i in range(len(JOBS))]
    for index, path in enumerate(outcome["result"].frames):
        assert np.array_equal(read_png(path), reference[index]), f"frame {index} differs"

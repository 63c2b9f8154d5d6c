"""Batch rendering: frames rendered on Dask workers are the frames rendered in process, whatever
happens to a worker or a job on the way."""

import copy
import hashlib
import os
import pickle
import signal
import sys
import time
from pathlib import Path

import numpy as np
import pytest

from conftest import run_isolated

distributed = pytest.importorskip("distributed")
pytest.importorskip("renderer_draw")
import renderer_batch  # noqa: E402

# The demo cube's scene and poses; workers import them from here as well (they inherit sys.path).
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "examples"))
from batch_render import CLEAR_COLOR, poses, render_pose, setup_scene  # noqa: E402

SIZE = 64
POSES = poses(16)

# A replacement worker starts a new interpreter; under the sanitizers, on a busy machine, that takes
# far longer than it does in a plain run.
WORKER_RESTART_TIMEOUT = 180


def render_poses(jobs=POSES, render=render_pose, **options):
    return renderer_batch.render_batch(
        jobs, setup_scene, render, width=SIZE, height=SIZE, samples=4, clear_color=CLEAR_COLOR, progress=False,
        **options,
    )  # fmt: skip


def read_png(path):
    from PIL import Image

    return np.asarray(Image.open(path).convert("RGBA"))


@pytest.fixture(scope="module")
def reference(egl_window):
    """The 16 poses rendered in this process, without Dask."""
    result = render_poses()
    assert result.summary.frames == 16 and result.summary.workers == 0
    return result.frames


@pytest.fixture(scope="module")
def client():
    """Two spawned worker processes, shared by the module's tests: clusters are slow to start."""
    with renderer_batch.local_client(2) as client:
        yield client


class FailOnce:
    """Renders as the example does, but the first attempt at one pose fails: it raises, or its
    worker's process ends (exits, or is killed by SIGKILL). A marker file remembers the first attempt
    across processes."""

    def __init__(self, pose, marker, how):
        self.pose, self.marker, self.how = pose, marker, how

    def __call__(self, scene, pose, target):
        if pose == self.pose and not os.path.exists(self.marker):
            Path(self.marker).touch()
            if self.how == "exit":
                os._exit(1)
            if self.how == "kill":
                os.kill(os.getpid(), signal.SIGKILL)
            raise RuntimeError("first attempt fails")
        render_pose(scene, pose, target)


class AlwaysFails:
    def __init__(self, pose):
        self.pose = pose

    def __call__(self, scene, pose, target):
        if pose == self.pose:
            raise ValueError("this pose cannot be drawn")
        render_pose(scene, pose, target)


def test_reference_frames_show_the_turning_cube(reference):
    centre = np.array([frame[SIZE // 2, SIZE // 2] for frame in reference], np.int32)
    corner = np.array([frame[0, 0] for frame in reference], np.int32)
    assert (np.abs(corner - np.round(np.array(CLEAR_COLOR) * 255)) <= 1).all()
    assert (np.abs(centre - corner).sum(axis=1) > 100).all()  # the cube covers the centre of every frame
    assert len({frame.tobytes() for frame in reference}) == 16


def test_a_batchs_frames_are_what_its_target_reads_rows_from_the_top(egl_window, reference):
    """The frames a batch hands back are, pixel for pixel and row for row, the target's own read() of
    each job (the reference is itself a batch: this pins it to an independent read)."""
    import renderer_draw as rd

    egl_window.Begin()
    target = rd.RenderTarget(SIZE, SIZE, samples=4)
    target.clear_color = CLEAR_COLOR
    scene = setup_scene(egl_window)
    for index, pose in enumerate(POSES):
        with target:
            render_pose(scene, pose, target)
        assert np.array_equal(target.read(), reference[index]), f"pose {index} differs"


@pytest.fixture(params=["direct", "through the scheduler"])
def fetching_client(request, client):
    """The module's client (results fetched from the workers), or a second client of the same cluster
    made with direct_to_workers=False (a client that cannot reach the workers)."""
    if request.param == "direct":
        yield client
    else:
        with distributed.Client(client.scheduler.address, direct_to_workers=False) as indirect:
            yield indirect


@pytest.mark.slow  # a Dask cluster
def test_a_result_is_fetched_whole_and_waiting_for_it_is_bounded(fetching_client):
    from renderer_batch._dask import fetch

    client = fetching_client
    frames = np.arange(3 * SIZE * SIZE * 4, dtype=np.uint32).astype(np.uint8).reshape(3, SIZE, SIZE, 4)
    done = client.submit(np.copy, frames, pure=False)
    distributed.wait(done, timeout=60)
    assert np.array_equal(fetch(client, done, 30), frames)
    running = client.submit(time.sleep, 3, pure=False)
    start = time.monotonic()
    with pytest.raises(TimeoutError):
        fetch(client, running, 0.5)
    assert time.monotonic() - start < 2.5, "the wait for a result outlived its timeout"
    assert fetch(client, running, 60) is None  # the task itself went on and is fetched once done


@pytest.mark.slow  # a Dask cluster
def test_frames_rendered_by_two_workers_equal_frames_rendered_in_process(client, reference):
    with distributed.get_task_stream(client) as tasks:
        result = render_poses(client=client)
    assert len({task["worker"] for task in tasks.data}) == 2, "one worker rendered every frame"
    assert result.summary.frames == 16 and result.summary.workers == 2 and result.summary.retried == 0
    for index, (frame, expected) in enumerate(zip(result.frames, reference)):
        assert frame.dtype == np.uint8 and frame.shape == (SIZE, SIZE, 4)
        assert np.array_equal(frame, expected), f"pose {index} differs"


@pytest.mark.slow  # a Dask cluster
@pytest.mark.parametrize("how", ["kill", "exit", "raise"])
def test_a_job_whose_first_attempt_fails_is_rerun_and_reported(client, reference, tmp_path, how):
    out = tmp_path / "frames"
    pids = set(client.run(os.getpid).values())
    result = render_poses(
        render=FailOnce(POSES[5], str(tmp_path / "marker"), how), client=client, out_dir=out, retries=1
    )  # fmt: skip
    assert (tmp_path / "marker").exists(), "the failing attempt never ran"
    assert result.summary.frames == 16 and result.summary.retried >= 1
    assert "retried" in str(result.summary)
    # All frames, each written once under its own name: no temporary file left behind.
    assert sorted(p.name for p in out.iterdir()) == [f"frame_{i:05d}.png" for i in range(16)]
    assert result.frames == [out / f"frame_{i:05d}.png" for i in range(16)]
    for index, path in enumerate(result.frames):
        assert np.array_equal(read_png(path), reference[index]), f"pose {index} differs"
    client.wait_for_workers(2, timeout=WORKER_RESTART_TIMEOUT)
    # The worker whose process ended was replaced by a new process; a job that raised ended none.
    assert len(pids - set(client.run(os.getpid).values())) == (0 if how == "raise" else 1)


@pytest.mark.slow  # a Dask cluster
def test_a_job_that_always_fails_is_named_and_the_others_are_written(client, tmp_path):
    out = tmp_path / "frames"
    with pytest.raises(renderer_batch.BatchError, match=r"1 of 16 jobs failed \(job indices \[3\]\)") as caught:
        render_poses(render=AlwaysFails(POSES[3]), client=client, out_dir=out, retries=1)
    assert isinstance(caught.value.failures[3], ValueError)
    assert caught.value.summary.frames == 15
    assert sorted(p.name for p in out.iterdir()) == [f"frame_{i:05d}.png" for i in range(16) if i != 3]


def fail_setup(window):
    raise ValueError("no scene here")


def setup_unlinked_program(window):
    import renderer_bindings as rb

    return {"cube": rb.Program("broken", "#version 330 core\nvoid main() { gl_Position = vec4(undefined_name); }",
                               "#version 330 core\nout vec4 c; void main() { c = vec4(1); }")}  # fmt: skip


@pytest.mark.parametrize(
    "setup, words",
    [
        (fail_setup, r"setup raised ValueError: no scene here"),
        (setup_unlinked_program, r"program 'broken' did not link"),
    ],
)
@pytest.mark.parametrize("where", [pytest.param("cluster", marks=pytest.mark.slow), "process"])
def test_a_scene_that_cannot_be_set_up_stops_the_batch_at_once_with_the_workers_words(
    request, reference, tmp_path, setup, words, where
):
    client = request.getfixturevalue("client") if where == "cluster" else None
    start = time.monotonic()
    with pytest.raises(renderer_batch.BatchError, match=words) as caught:
        renderer_batch.render_batch(
            POSES, setup, SlowRender(), width=SIZE, height=SIZE, client=client, out_dir=tmp_path, progress=False
        )  # fmt: skip
    assert time.monotonic() - start < 20 and not list(tmp_path.iterdir())
    if setup is setup_unlinked_program:
        assert "undefined_name" in caught.value.setup_error  # the compiler's own words
    if client is not None:
        assert np.array_equal(render_poses(jobs=POSES[:1], client=client).frames[0], reference[0])


def test_writing_in_process_is_atomic_and_a_rerun_writes_the_same_bytes(egl_window, reference, tmp_path):
    def digests():
        return {path.name: hashlib.sha256(path.read_bytes()).hexdigest() for path in tmp_path.iterdir()}

    result = render_poses(jobs=POSES[:3], out_dir=tmp_path, filename="pose_{index}.png")
    first = digests()
    assert sorted(first) == ["pose_0.png", "pose_1.png", "pose_2.png"]
    assert [read_png(path).tobytes() for path in result.frames] == [frame.tobytes() for frame in reference[:3]]
    render_poses(jobs=POSES[:3], out_dir=tmp_path, filename="pose_{index}.png")
    assert digests() == first


def test_summary_is_printed_with_frames_per_second(egl_window, capsys):
    summary = renderer_batch.render_batch(POSES[:2], setup_scene, render_pose, width=SIZE, height=SIZE).summary
    assert summary.frames == 2 and summary.frames_per_second > 0
    assert capsys.readouterr().out.strip().endswith(str(summary).strip())
    assert "2 frames in" in str(summary) and "frames/s) in this process; 0 jobs retried" in str(summary)


@pytest.mark.slow  # a Dask cluster
def test_a_cluster_batch_shows_a_progress_bar_of_frames_and_prints_its_summary(client, capsys):
    summary = renderer_batch.render_batch(
        POSES, setup_scene, render_pose, width=SIZE, height=SIZE, client=client
    ).summary  # fmt: skip
    printed = capsys.readouterr()
    assert "16/16" in printed.err and "frame/s" in printed.err  # progress on standard error
    assert printed.out == f"{summary}\n" and "on 2 workers; 0 jobs retried" in printed.out  # the summary, once


@pytest.mark.parametrize(
    "options, printed",
    [
        ({"progress": True}, True),
        ({"progress": False}, False),
        ({"progress": True, "print_summary": False}, False),
        ({"progress": False, "print_summary": True}, True),
    ],
)
def test_the_summary_is_printed_once_or_only_returned_as_the_caller_chooses(egl_window, capsys, options, printed):
    summary = renderer_batch.render_batch(
        POSES[:2], setup_scene, render_pose, width=SIZE, height=SIZE, **options
    ).summary
    out = capsys.readouterr().out
    assert out == (f"{summary}\n" if printed else "")


def test_the_summary_pickles_and_copies():
    summary = renderer_batch.BatchSummary(frames=3, seconds=1.5, workers=2, retried=1)
    for clone in (pickle.loads(pickle.dumps(summary)), copy.copy(summary), copy.deepcopy(summary)):
        assert clone == summary and str(clone) == str(summary)


@pytest.mark.slow  # a Dask cluster
def test_local_client_leaves_dask_configuration_as_it_was():
    import dask

    keys = [
        "distributed.worker.multiprocessing-method",
        "distributed.deploy.lost-worker-timeout",
        "distributed.scheduler.allowed-failures",
    ]
    before = [dask.config.get(key) for key in keys]
    with dask.config.set({"distributed.worker.multiprocessing-method": "forkserver"}):
        with renderer_batch.local_client(1) as client:
            assert [dask.config.get(key) for key in keys[1:]] == before[1:]
            assert dask.config.get(keys[0]) == "forkserver"
            assert len(client.scheduler_info()["workers"]) == 1
    assert [dask.config.get(key) for key in keys] == before


def test_the_core_modules_never_import_dask_and_the_batch_module_says_what_is_missing():
    out = run_isolated(
        """
        import sys
        import renderer_bindings, renderer_draw
        print("dask" in sys.modules, "distributed" in sys.modules)
        sys.modules["dask"] = sys.modules["distributed"] = None  # as if not installed
        import renderer_batch
        try:
            renderer_batch.local_client(1)
        except ImportError as error:
            print(error)
        """
    )
    assert out.splitlines() == [
        "False False",
        "rendering on a Dask cluster needs dask.distributed: pip install 'renderer_bindings[batch]'",
    ]


def test_in_process_a_job_that_raises_once_is_retried_in_place(egl_window, reference, tmp_path):
    result = render_poses(jobs=POSES[:4], render=FailOnce(POSES[2], str(tmp_path / "marker"), "raise"), retries=1)
    assert result.summary.retried == 1 and result.summary.frames == 4
    assert all(np.array_equal(frame, expected) for frame, expected in zip(result.frames, reference))


@pytest.mark.parametrize(
    "options, message",
    [
        ({"filename": "frame.png"}, r"filename 'frame.png' gives several jobs one file: put \{index\} in it"),
        ({"retries": -1}, r"retries must be 0 or more, not -1"),
        ({"chunk_size": 0}, r"chunk_size must be 1 or more \(or None: chosen per cluster\), not 0"),
        ({"filename": "frame_{index}.tiff"}, r"its extension picks the format, one of .png, .jpg, .jpeg"),
        ({"filename": "frame_{index}"}, r"its extension picks the format"),
        ({"filename": "../frame_{index}.png"}, r"names must stay inside out_dir"),
        ({"filename": "x" * 250 + "_{index}.png"}, r"longer than 255 bytes"),
        ({"filename": "frame_{nope}.png"}, r"cannot be formatted"),
        ({"filename": "frame\0{index}.png"}, r"a file name cannot hold a NUL character"),
        ({"timeout": 0}, r"timeout must be a positive, finite number of seconds"),
        ({"timeout": float("nan")}, r"timeout must be a positive, finite number of seconds .* not nan"),
        ({"timeout": float("inf")}, r"timeout must be a positive, finite number of seconds"),
    ],
)
def test_bad_arguments_are_refused_before_anything_renders_or_is_written(tmp_path, options, message):
    with pytest.raises(ValueError, match=message):
        render_poses(jobs=POSES[:2], out_dir=tmp_path / "frames", **options)
    assert not (tmp_path / "frames").exists()


def test_a_frame_name_that_is_an_existing_folder_is_refused_before_anything_renders(tmp_path):
    (tmp_path / "frame_00001.png").mkdir()
    with pytest.raises(ValueError, match=r"frame_00001.png is a folder, not a file"):
        render_poses(jobs=POSES[:2], out_dir=tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["frame_00001.png"]


@pytest.mark.parametrize(
    "options, env, words",
    [
        ({"samples": 10**6}, {}, r"the 64 x 64 render target \(samples=1000000\) could not be made: ValueError"),
        (
            {},
            {"RENDERER_EGL_DEVICE": "99"},
            r"the headless window could not be made: RuntimeError: .*RENDERER_EGL_DEVICE",
        ),
    ],
)
def test_a_window_or_target_that_cannot_be_made_is_named_not_blamed_on_setup(monkeypatch, options, env, words):
    for name, value in env.items():
        monkeypatch.setenv(name, value)
    with pytest.raises(renderer_batch.BatchError, match=words) as caught:
        renderer_batch.render_batch(
            POSES[:2], setup_scene, render_pose, width=SIZE, height=SIZE, progress=False, **options
        )  # fmt: skip
    assert "setup raised" not in caught.value.setup_error


class SlowRender:
    def __call__(self, scene, pose, target):
        time.sleep(0.2)
        render_pose(scene, pose, target)


@pytest.mark.slow  # a Dask cluster
def test_a_batch_that_runs_past_its_timeout_raises_and_the_cluster_stays_usable(client, reference):
    with pytest.raises(TimeoutError):
        render_poses(render=SlowRender(), client=client, timeout=0.5)
    assert np.array_equal(render_poses(jobs=POSES[:1], client=client).frames[0], reference[0])


class CountedFailure:
    """Appends a line to `log` for every attempt at `pose`, which always raises."""

    def __init__(self, pose, log):
        self.pose, self.log = pose, log

    def __call__(self, scene, pose, target):
        if pose == self.pose:
            with open(self.log, "a") as log:
                log.write("attempt\n")
            raise ValueError("never drawn")
        render_pose(scene, pose, target)


@pytest.mark.parametrize("retries", [0, 2])
@pytest.mark.parametrize("where", ["cluster", "process"])
def test_a_job_that_always_raises_runs_exactly_one_plus_retries_times(request, tmp_path, retries, where):
    client = request.getfixturevalue("client") if where == "cluster" else request.getfixturevalue("egl_window") and None
    log = tmp_path / "attempts"
    with pytest.raises(renderer_batch.BatchError, match=r"job indices \[7\]") as caught:
        render_poses(render=CountedFailure(POSES[7], str(log)), client=client, retries=retries)
    assert log.read_text().count("attempt") == 1 + retries
    assert caught.value.summary.frames == 15 and caught.value.summary.retried == (1 if retries else 0)


def counting_setup(log):
    def setup(window):
        with open(log, "a") as file:
            file.write(f"{os.getpid()}\n")
        return setup_scene(window)

    return setup


def test_a_renderer_sets_its_scene_up_once_per_worker_for_many_batches(client, reference, tmp_path):
    log = tmp_path / "setups"
    with renderer_batch.Renderer(
        client, counting_setup(str(log)), width=SIZE, height=SIZE, samples=4, clear_color=CLEAR_COLOR
    ) as renderer:  # fmt: skip
        for count in (16, 3, 8):
            result = renderer.render(POSES[:count], render_pose, progress=False)
            assert all(np.array_equal(frame, expected) for frame, expected in zip(result.frames, reference))
    pids = log.read_text().split()
    assert sorted(pids) == sorted(set(pids)) and len(pids) == 2, pids


def test_a_renderer_in_process_sets_its_scene_up_once(egl_window, reference, tmp_path):
    log = tmp_path / "setups"
    with renderer_batch.Renderer(None, counting_setup(str(log)), width=SIZE, height=SIZE, samples=4,
                                 clear_color=CLEAR_COLOR) as renderer:  # fmt: skip
        for first in (0, 4, 8):
            frames = renderer.render(POSES[first : first + 4], render_pose, progress=False).frames
            assert all(np.array_equal(a, b) for a, b in zip(frames, reference[first : first + 4]))
    assert log.read_text().split() == [str(os.getpid())]


class VerySlowRender:
    def __call__(self, scene, pose, target):
        time.sleep(15)


def never_set_up(window):
    time.sleep(3600)


@pytest.mark.parametrize(
    "setup, render", [(setup_scene, VerySlowRender()), (never_set_up, render_pose)], ids=["render", "setup"]
)
@pytest.mark.parametrize("where", ["cluster", "process"])
def test_timeout_bounds_the_whole_call_whatever_is_stuck(request, setup, render, where):
    client = request.getfixturevalue("client") if where == "cluster" else None
    start = time.monotonic()
    with pytest.raises(TimeoutError):
        renderer_batch.render_batch(
            POSES[:4], setup, render, width=SIZE, height=SIZE, client=client, timeout=2, progress=False
        )  # fmt: skip
    assert time.monotonic() - start < 8


def test_file_names_up_to_the_limit_and_in_sub_folders_are_written(egl_window, reference, tmp_path):
    name = "n" * (255 - len("_0.png")) + "_{index}.png"
    result = render_poses(jobs=POSES[:2], out_dir=tmp_path, filename=name)
    assert [path.name for path in result.frames] == [name.format(index=i) for i in range(2)]
    result = render_poses(jobs=POSES[:2], out_dir=tmp_path, filename="pose_{index}/frame.jpg")
    assert result.frames == [tmp_path / f"pose_{i}" / "frame.jpg" for i in range(2)]
    assert all(path.stat().st_size > 0 for path in result.frames)


def test_a_batch_started_while_workers_join_waits_for_them_and_names_them(reference):
    with renderer_batch.local_client(1) as fresh:
        fresh.cluster.scale(0)
        while fresh.scheduler_info()["workers"]:
            time.sleep(0.1)
        fresh.cluster.scale(1)
        result = render_poses(jobs=POSES[:2], client=fresh)
    assert result.summary.workers == 1 and "on 1 worker;" in str(result.summary)
    assert all(np.array_equal(frame, expected) for frame, expected in zip(result.frames, reference))


class KillsItsWorker:
    def __init__(self, pose):
        self.pose = pose

    def __call__(self, scene, pose, target):
        if pose == self.pose:
            os.kill(os.getpid(), signal.SIGKILL)
        render_pose(scene, pose, target)


@pytest.mark.slow
def test_a_job_that_kills_every_worker_it_runs_on_is_the_only_one_named(client, reference, tmp_path):
    jobs = poses(32)
    with pytest.raises(renderer_batch.BatchError, match=r"1 of 32 jobs failed \(job indices \[9\]\)") as caught:
        renderer_batch.render_batch(
            jobs, setup_scene, KillsItsWorker(jobs[9]), width=SIZE, height=SIZE, samples=4, clear_color=CLEAR_COLOR,
            client=client, out_dir=tmp_path, progress=False, timeout=240,
        )  # fmt: skip
    assert "died each time" in str(caught.value.failures[9])
    assert sorted(p.name for p in tmp_path.iterdir()) == [f"frame_{i:05d}.png" for i in range(32) if i != 9]
    client.wait_for_workers(2, timeout=WORKER_RESTART_TIMEOUT)


def test_ctrl_c_stops_an_in_process_batch_at_once_and_the_interpreter_exits(tmp_path):
    import subprocess

    script = tmp_path / "interrupted.py"
    script.write_text(
        "import sys, time\n"
        f"sys.path[:0] = {[str(Path(__file__).resolve().parent.parent / 'examples')]!r}\n"
        "import renderer_batch\n"
        "from batch_render import poses, setup_scene\n"
        "def slow(scene, pose, target):\n"
        "    time.sleep(30)\n"
        "print('started', flush=True)\n"
        "try:\n"
        "    renderer_batch.render_batch(poses(4), setup_scene, slow, width=8, height=8, progress=False)\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', flush=True)\n"
    )
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path), "RENDERER_LOG_LEVEL": "off"}
    child = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, text=True, env=env)
    try:
        assert child.stdout.readline().strip() == "started"
        time.sleep(2)
        start = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=20)
    finally:
        child.kill()
    assert out.strip() == "interrupted" and child.returncode == 0
    assert time.monotonic() - start < 10  # not the 30 s the job still has to run

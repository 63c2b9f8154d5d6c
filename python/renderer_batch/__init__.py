"""Batch rendering: many frames of one scene, across processes and machines, on Dask.

    import renderer_batch

    def setup(window):                  # once per worker process: build the scene
        ...
        return scene

    def render(scene, job, target):     # once per job, between target.Begin() and target.End()
        ...

    result = renderer_batch.render_batch(poses, setup, render, width=256, height=256, client=client)
    result.frames    # one (height, width, 4) uint8 array per job, in job order
    result.summary   # frames, seconds, frames per second, jobs retried

Each Dask worker process opens one headless (EGL) window once, through a worker plugin, and keeps the
scene that `setup` built for every job it runs. With `out_dir` the frames are written as image files
and their paths returned instead. With `client=None` the batch renders in this process, without Dask.

`setup`, `render` and the jobs travel to the workers by pickle (Dask uses cloudpickle): use functions
the workers can import (or that cloudpickle can carry by value) and jobs of plain data.

Dask is optional (`pip install renderer_bindings[batch]`): this module imports without it, and only
the paths that need a cluster raise ImportError.
"""

from __future__ import annotations

import asyncio
import concurrent.futures
import dataclasses
import itertools
import math
import os
import sys
import time
import uuid
from collections.abc import Callable, Iterable, Sequence
from pathlib import Path
from typing import Any

try:
    import dask
    import distributed
    from distributed import WorkerPlugin
except ImportError as error:  # renders in process only
    dask = distributed = None  # type: ignore[assignment]
    WorkerPlugin = object  # type: ignore[assignment,misc]
    _DASK_IMPORT_ERROR = error

__all__ = ["BatchError", "BatchResult", "BatchSummary", "local_client", "render_batch"]


@dataclasses.dataclass(frozen=True)
class BatchSummary:
    """What a batch took: `seconds` runs from the first job's submission to the last frame's arrival
    (worker set-up excluded); `retried` counts jobs that ran again because their worker died or they
    raised."""

    frames: int
    seconds: float
    workers: int  # 0: rendered in this process
    retried: int = 0

    @property
    def frames_per_second(self) -> float:
        return self.frames / self.seconds if self.seconds > 0 else float("inf")

    def __str__(self) -> str:
        where = f"on {self.workers} worker{'s' if self.workers != 1 else ''}" if self.workers else "in this process"
        return (
            f"{self.frames} frames in {self.seconds:.2f} s ({self.frames_per_second:.1f} frames/s) {where}; "
            f"{self.retried} job{'s' if self.retried != 1 else ''} retried"
        )


@dataclasses.dataclass(frozen=True)
class BatchResult:
    frames: list[Any]  # (height, width, 4) uint8 arrays, or the files' paths when the batch wrote files
    summary: BatchSummary


class BatchError(RuntimeError):
    """Some jobs failed for good; every other frame was rendered (and written) all the same."""

    def __init__(self, failures: dict[int, Exception], summary: BatchSummary):
        self.failures = failures  # {job index: exception}
        self.summary = summary
        first = next(iter(failures.items()))
        super().__init__(
            f"{len(failures)} of {summary.frames + len(failures)} jobs failed (job indices "
            f"{sorted(failures)}); job {first[0]} raised {type(first[1]).__name__}: {first[1]}"
        )


# ---------------------------------------------------------------- the rendering core (one per process)


class _Renderer:
    """A headless window, the user's scene and a render target, all driven by one thread of their own.

    A GL context is current on one thread at a time, while Dask runs tasks on a pool of threads and
    plugins on its event loop: so every GL call of a process goes through this one thread, whichever
    thread asks, and the caller's own current context is never touched.
    """

    def __init__(self, setup, render, width, height, samples, clear_color):
        self._render = render
        self._thread = concurrent.futures.ThreadPoolExecutor(1, thread_name_prefix="renderer-batch-gl")
        try:
            self._thread.submit(self._open, setup, width, height, samples, clear_color).result()
        except BaseException:
            self.close()
            raise

    def _open(self, setup, width, height, samples, clear_color):
        import renderer_bindings as rb
        import renderer_draw as rd

        self._window = rb.Window(width, height, rb.WindowBackend.TYPE_EGL)
        self._window.Begin()
        self._target = rd.RenderTarget(width, height, samples=samples)
        if clear_color is not None:
            self._target.clear_color = clear_color
        self._scene = setup(self._window)

    def render(self, job):
        """The job's frame as a new (height, width, 4) uint8 array."""
        return self._thread.submit(self._render_on_gl_thread, job).result()

    def _render_on_gl_thread(self, job):
        with self._target:
            self._render(self._scene, job, self._target)
        return self._target.read()

    def close(self):
        # GL objects go on the thread whose context is current: the scene's first, the window last.
        def drop():
            for name in ("_scene", "_target", "_window"):
                self.__dict__.pop(name, None)

        self._thread.submit(drop).result()
        self._thread.shutdown()


@dataclasses.dataclass(frozen=True)
class _Outcome:
    value: object = None  # the frame, or its path
    error: Exception | None = None
    attempts: int = 1


def _render_job(renderer, job, path, retries):
    """One job, tried again up to `retries` times where it raises; its error is kept, not raised,
    so that one bad job neither stops the others nor hides which job it was."""
    for attempt in itertools.count(1):
        try:
            frame = renderer.render(job)
            return _Outcome(frame if path is None else _save_atomically(path, frame), attempts=attempt)
        except Exception as error:
            if attempt > retries:
                return _Outcome(error=error, attempts=attempt)


def _save_atomically(path, frame):
    """Readers never see a partial file, and a job run twice replaces the file with the same bytes."""
    import renderer_draw as rd

    temporary = path.with_name(f".{path.stem}.{uuid.uuid4().hex}{path.suffix}")  # the suffix picks the format
    try:
        rd.save_image(str(temporary), frame)
        os.replace(temporary, path)
    finally:
        temporary.unlink(missing_ok=True)
    return path


# ---------------------------------------------------------------- on Dask workers


class _RenderPlugin(WorkerPlugin):
    """Opens the worker's window and builds its scene once, when the worker joins (replacements too)."""

    def __init__(self, name, *renderer_arguments):
        self.name = name
        self._arguments = renderer_arguments
        self._renderer = None
        self._setup_error = None

    async def setup(self, worker):
        # Off the event loop, so the worker keeps answering the scheduler while the scene builds.
        try:
            self._renderer = await asyncio.to_thread(_Renderer, *self._arguments)
        except Exception as error:
            self._setup_error = error  # for this worker's jobs, which may still be sent to it
            raise

    async def teardown(self, worker):
        if self._renderer is not None:
            await asyncio.to_thread(self._renderer.close)
            self._renderer = None

    @property
    def renderer(self):
        if self._renderer is None:
            raise RuntimeError(f"the renderer could not be set up on this worker: {self._setup_error}")
        return self._renderer


def _render_chunk(plugin_name, chunk, retries):
    renderer = distributed.get_worker().plugins[plugin_name].renderer
    return [_render_job(renderer, job, path, retries) for job, path in chunk]


def _chunk_size(jobs, workers, largest=16):
    """Jobs per task: at most `largest`, at least 4 tasks per worker, and tasks of about equal size
    in a multiple of the workers, so that no worker is left with a last long task while others idle."""
    tasks_per_worker = max(4, math.ceil(jobs / (largest * workers)))
    return max(1, math.ceil(jobs / (tasks_per_worker * workers)))


def _rerun_chunks(dask_scheduler, keys, retries):
    """Which of `keys` the scheduler ran again: their worker died while running them or holding
    their result, or they raised and were retried.

    Read from the scheduler's own records (its "remove-worker" events, and what is left of each
    task's retries), because an attempt that was killed cannot report itself.
    """
    keys = set(keys)
    rerun = set()
    for _, event in dask_scheduler.get_events("all"):
        if isinstance(event, dict) and event.get("action") == "remove-worker":
            rerun |= keys & {*event.get("processing-tasks", ()), *event.get("lost-computed-tasks", ())}
    rerun |= {key for key in keys if (ts := dask_scheduler.tasks.get(key)) is not None and ts.retries < retries}
    return rerun


def _require_dask():
    if distributed is None:
        raise ImportError(
            "rendering on a Dask cluster needs dask.distributed: pip install 'renderer_bindings[batch]'"
        ) from _DASK_IMPORT_ERROR


def local_client(workers: int = 2, *, lp_num_threads: int = 1, **cluster_options: Any) -> distributed.Client:
    """A Client on a new LocalCluster of `workers` spawned worker processes of one thread each.

    Workers are spawned, never forked, so no GL state crosses into them. `lp_num_threads` sets Mesa's
    llvmpipe rasteriser threads per worker (LP_NUM_THREADS): about cores / workers keeps a software
    rasteriser from oversubscribing the machine. Closing the client closes the cluster.
    """
    _require_dask()
    # The nanny reads this whenever it starts a worker, replacements included: so set, not scoped.
    dask.config.set({"distributed.worker.multiprocessing-method": "spawn"})
    options: dict[str, Any] = dict(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0")
    options.update(cluster_options)
    options["env"] = {"LP_NUM_THREADS": str(lp_num_threads), **options.get("env", {})}
    return distributed.Client(**options)


# ---------------------------------------------------------------- the batch


def render_batch(
    jobs: Iterable[Any],
    setup: Callable[[Any], Any],
    render: Callable[[Any, Any, Any], None],
    *,
    width: int,
    height: int,
    samples: int = 0,
    clear_color: Sequence[float] | None = None,
    client: distributed.Client | None = None,
    out_dir: str | os.PathLike[str] | None = None,
    filename: str = "frame_{index:05d}.png",
    retries: int = 2,
    chunk_size: int | None = None,
    timeout: float | None = None,
    progress: bool = True,
) -> BatchResult:
    """Renders one frame per job and returns a BatchResult with the frames in job order.

    `setup(window) -> scene` runs once per process that renders; `render(scene, job, target)` draws
    one job into the bound `renderer_draw.RenderTarget` of `width` x `height` (`samples` for MSAA),
    cleared to `clear_color` (RGBA; default transparent black) before each job.
    With `out_dir`, frames are written there as `filename.format(index=i)` (PNG or JPEG by its
    extension; each written atomically) and their paths returned. A job that raises is tried again up
    to `retries` times; BatchError names the jobs that still failed, after all others are done.

    With `client`, jobs run on that Dask cluster in tasks of `chunk_size` jobs (default: at least 4
    tasks per worker, at most 16 jobs each, so the scheduler's cost per task stays small beside the
    rendering and the workers finish together); the jobs of a worker that dies are re-run elsewhere. A batch still running after
    `timeout` seconds raises TimeoutError (frames written so far stay). `progress` shows a
    progress bar of the frames done (tqdm) and prints the summary.
    """
    if retries < 0:
        raise ValueError(f"retries must be 0 or more, not {retries}")
    if chunk_size is not None and chunk_size < 1:
        raise ValueError(f"chunk_size must be 1 or more (or None: chosen per cluster), not {chunk_size}")
    jobs = list(jobs)
    paths: list[Path | None] = [None] * len(jobs)
    if out_dir is not None:
        paths = [Path(out_dir).resolve() / filename.format(index=index) for index in range(len(jobs))]
        if len(set(paths)) < len(paths):
            raise ValueError(f"filename {filename!r} gives several jobs one file: put {{index}} in it")
        Path(out_dir).mkdir(parents=True, exist_ok=True)
    arguments = (jobs, paths, (setup, render, width, height, samples, clear_color), retries)
    if client is None:
        outcomes, summary = _render_in_process(*arguments)
    else:
        outcomes, summary = _render_on_cluster(client, *arguments, chunk_size, timeout, progress)
    if progress:
        print(summary)
    failures = {index: outcome.error for index, outcome in enumerate(outcomes) if outcome.error is not None}
    if failures:
        raise BatchError(failures, summary)
    return BatchResult([outcome.value for outcome in outcomes], summary)


def _render_in_process(jobs, paths, renderer_arguments, retries):
    renderer = _Renderer(*renderer_arguments)
    try:
        start = time.perf_counter()
        outcomes = [_render_job(renderer, job, path, retries) for job, path in zip(jobs, paths)]
        seconds = time.perf_counter() - start
    finally:
        renderer.close()
    return outcomes, _summarise(outcomes, seconds, workers=0, rerun=set())


def _render_on_cluster(
    client, jobs, paths, renderer_arguments, retries, chunk_size, timeout, progress
):  # fmt: skip
    _require_dask()
    token = uuid.uuid4().hex
    plugin = _RenderPlugin(f"renderer-batch-{token}", *renderer_arguments)
    try:
        client.register_plugin(plugin)  # a set-up that fails raises here, the user's own exception
        workers = len(client.scheduler_info()["workers"])
        size = chunk_size or _chunk_size(len(jobs), max(workers, 1))
        starts = range(0, len(jobs), size)
        chunks = [list(zip(jobs[first : first + size], paths[first : first + size])) for first in starts]
        keys = [f"renderer-batch-{token}-{first}" for first in starts]
        start = time.perf_counter()
        futures = client.map(
            _render_chunk, [plugin.name] * len(chunks), chunks, [retries] * len(chunks), key=keys, retries=retries
        )
        sizes = {key: len(chunk) for key, chunk in zip(keys, chunks)}
        with _progress_bar(len(jobs), progress) as bar:
            for future in distributed.as_completed(futures, timeout=timeout):
                bar.update(sizes[future.key])
        results = iter(client.gather([future for future in futures if future.status == "finished"]))
        seconds = time.perf_counter() - start
        rerun_keys = client.run_on_scheduler(_rerun_chunks, keys=keys, retries=retries)
        outcomes, rerun = [], set()
        for first, key, future, chunk in zip(starts, keys, futures, chunks):
            if key in rerun_keys:
                rerun.update(range(first, first + len(chunk)))
            if future.status == "finished":
                outcomes += next(results)
            else:  # the whole task failed: its worker could not set up, or died too often
                outcomes += [_Outcome(error=future.exception())] * len(chunk)
    finally:
        client.unregister_worker_plugin(plugin.name)
    return outcomes, _summarise(outcomes, seconds, workers, rerun)


def _progress_bar(frames, shown):
    import tqdm  # type: ignore[import-untyped]

    return tqdm.tqdm(total=frames, unit="frame", disable=not shown, file=sys.stdout)


def _summarise(outcomes, seconds, workers, rerun):
    retried = rerun | {index for index, outcome in enumerate(outcomes) if outcome.attempts > 1}
    frames = sum(outcome.error is None for outcome in outcomes)
    return BatchSummary(frames=frames, seconds=seconds, workers=workers, retried=len(retried))

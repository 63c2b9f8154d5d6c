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

import asyncio
import concurrent.futures
import dataclasses
import os
import time
import uuid
from pathlib import Path

try:
    import dask
    import distributed
    from distributed import WorkerPlugin
except ImportError as error:  # renders in process only
    dask = distributed = None
    WorkerPlugin = object
    _DASK_IMPORT_ERROR = error

__all__ = ["BatchError", "BatchResult", "BatchSummary", "local_client", "render_batch"]


@dataclasses.dataclass(frozen=True)
class BatchSummary:
    """What a batch took: `seconds` runs from the first job's submission to the last frame's arrival
    (worker set-up excluded); `retried` counts jobs that ran again because their worker died or they
    raised."""

    frames: int
    seconds: float
    workers: int
    retried: int = 0

    @property
    def frames_per_second(self):
        return self.frames / self.seconds if self.seconds > 0 else float("inf")

    def __str__(self):
        where = f"on {self.workers} worker{'s' if self.workers != 1 else ''}" if self.workers else "in this process"
        return (
            f"{self.frames} frames in {self.seconds:.2f} s ({self.frames_per_second:.1f} frames/s) {where}; "
            f"{self.retried} job{'s' if self.retried != 1 else ''} retried"
        )


@dataclasses.dataclass(frozen=True)
class BatchResult:
    frames: list  # arrays, or paths when the batch wrote files
    summary: BatchSummary


class BatchError(RuntimeError):
    """Some jobs failed for good; every other frame was rendered (and written) all the same."""

    def __init__(self, failures, summary):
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

    def __init__(self, setup, render, width, height, samples):
        self._render = render
        self._thread = concurrent.futures.ThreadPoolExecutor(1, thread_name_prefix="renderer-batch-gl")
        try:
            self._thread.submit(self._open, setup, width, height, samples).result()
        except BaseException:
            self.close()
            raise

    def _open(self, setup, width, height, samples):
        import renderer_bindings as rb
        import renderer_draw as rd

        self._window = rb.Window(width, height, rb.WindowBackend.TYPE_EGL)
        self._window.Begin()
        self._target = rd.RenderTarget(width, height, samples=samples)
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

    def __init__(self, name, setup, render, width, height, samples):
        self.name = name
        self._arguments = (setup, render, width, height, samples)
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

    def render(self, job):
        if self._renderer is None:
            raise RuntimeError(f"the renderer could not be set up on this worker: {self._setup_error}")
        return self._renderer.render(job)


def _render_job(plugin_name, job, path):
    frame = distributed.get_worker().plugins[plugin_name].render(job)
    return frame if path is None else _save_atomically(path, frame)


def _retried_jobs(dask_scheduler, keys, retries):
    """How many of `keys` the scheduler ran again: their worker died while running them or holding
    their result, or they raised and were retried.

    Read from the scheduler's own records (its "remove-worker" events, and what is left of each
    task's retries), so a job need not report its attempts itself: a killed attempt reports nothing.
    """
    keys = set(keys)
    retried = set()
    for _, event in dask_scheduler.get_events("all"):
        if isinstance(event, dict) and event.get("action") == "remove-worker":
            retried |= keys & (set(event["processing-tasks"]) | set(event["lost-computed-tasks"]))
    retried |= {key for key in keys if (ts := dask_scheduler.tasks.get(key)) is not None and ts.retries < retries}
    return len(retried)


def _require_dask():
    if distributed is None:
        raise ImportError(
            "rendering on a Dask cluster needs dask.distributed: pip install 'renderer_bindings[batch]'"
        ) from _DASK_IMPORT_ERROR


def local_client(workers=2, *, lp_num_threads=1, **cluster_options):
    """A Client on a new LocalCluster of `workers` spawned worker processes of one thread each.

    Workers are spawned, never forked, so no GL state crosses into them. `lp_num_threads` sets Mesa's
    llvmpipe rasteriser threads per worker (LP_NUM_THREADS): about cores / workers keeps a software
    rasteriser from oversubscribing the machine. Closing the client closes the cluster.
    """
    _require_dask()
    # The nanny reads this whenever it starts a worker, replacements included: so set, not scoped.
    dask.config.set({"distributed.worker.multiprocessing-method": "spawn"})
    options = dict(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)
    options.update(cluster_options)
    options["env"] = {"LP_NUM_THREADS": str(lp_num_threads), **options.get("env", {})}
    return distributed.Client(**options)


# ---------------------------------------------------------------- the batch


def render_batch(
    jobs, setup, render, *, width, height, samples=0, client=None, out_dir=None,
    filename="frame_{index:05d}.png", retries=2, progress=True,
):  # fmt: skip
    """Renders one frame per job and returns a BatchResult with the frames in job order.

    `setup(window) -> scene` runs once per process that renders; `render(scene, job, target)` draws
    one job into the bound `renderer_draw.RenderTarget` of `width` x `height` (`samples` for MSAA).
    With `out_dir`, frames are written there as `filename.format(index=i)` (PNG or JPEG by its
    extension; each written atomically) and their paths returned. With `client`, jobs run on that
    Dask cluster, each re-run up to `retries` times if it raises; jobs of a worker that dies are
    re-run elsewhere. `progress` shows a progress bar and prints the summary.
    """
    jobs = list(jobs)
    paths = [None] * len(jobs)
    if out_dir is not None:
        Path(out_dir).mkdir(parents=True, exist_ok=True)
        paths = [Path(out_dir).resolve() / filename.format(index=index) for index in range(len(jobs))]
    if client is None:
        result = _render_in_process(jobs, paths, setup, render, width, height, samples)
    else:
        result = _render_on_cluster(client, jobs, paths, setup, render, width, height, samples, retries, progress)
    if progress:
        print(result.summary)
    return result


def _render_in_process(jobs, paths, setup, render, width, height, samples):
    renderer = _Renderer(setup, render, width, height, samples)
    try:
        start = time.perf_counter()
        frames = [
            renderer.render(job) if path is None else _save_atomically(path, renderer.render(job))
            for job, path in zip(jobs, paths)
        ]  # fmt: skip
        seconds = time.perf_counter() - start
    finally:
        renderer.close()
    return BatchResult(frames, BatchSummary(frames=len(frames), seconds=seconds, workers=0))


def _render_on_cluster(client, jobs, paths, setup, render, width, height, samples, retries, progress):
    _require_dask()
    token = uuid.uuid4().hex
    plugin = _RenderPlugin(f"renderer-batch-{token}", setup, render, width, height, samples)
    try:
        client.register_plugin(plugin)  # a set-up that fails raises here, the user's own exception
        keys = [f"renderer-batch-{token}-{index}" for index in range(len(jobs))]
        start = time.perf_counter()
        futures = client.map(_render_job, [plugin.name] * len(jobs), jobs, paths, key=keys, retries=retries)
        if progress:
            distributed.progress(futures)
        distributed.wait(futures)
        seconds = time.perf_counter() - start
        retried = client.run_on_scheduler(_retried_jobs, keys=keys, retries=retries)
        failures = {index: future.exception() for index, future in enumerate(futures) if future.status != "finished"}
        finished = [future for future in futures if future.status == "finished"]
        frames = client.gather(finished)
        workers = len(client.scheduler_info(n_workers=-1)["workers"])
    finally:
        client.unregister_worker_plugin(plugin.name)
    summary = BatchSummary(frames=len(frames), seconds=seconds, workers=workers, retried=retried)
    if failures:
        raise BatchError(failures, summary)
    return BatchResult(frames, summary)

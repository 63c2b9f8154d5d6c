"""The Dask path: a worker plugin per session, tasks of chunks of jobs, and what happens to a lost worker.

Dask owns the scheduling and re-runs the tasks of a worker that died. What is added here:

- the session's `_RenderPlugin` starts the worker's GL thread when the worker joins (replacements too) and
  returns at once, so registering it never waits for a `setup`; tasks wait for the scene instead, under the
  batch's deadline;
- each task's result is taken as soon as it is done (and its future dropped), so a worker lost afterwards
  costs nothing; the frames of a chunk travel in one array, straight from the worker (see `fetch`);
- a chunk that Dask gave up on after its workers kept dying (`KilledWorker`) is split into one task per job,
  and a job that fails that way again is tried once more alone, after all the others, one task at a time:
  only a job that kills its worker by itself is named, and every other frame is rendered;
- `_RunCounter`, a scheduler plugin, logs each time one of the session's tasks starts processing; a task
  that started twice was re-run after its worker was lost (read through the client's public
  `get_events`).
"""

from __future__ import annotations

import functools
import math
import time
import uuid
from typing import Any

from renderer_draw import errors as _errors

from ._gl_thread import GLThread, SetupError

try:
    import dask
    import distributed
    from distributed import SchedulerPlugin, WorkerPlugin
except ImportError as error:  # renders in process only
    dask = distributed = None  # type: ignore[assignment]
    WorkerPlugin = SchedulerPlugin = object  # type: ignore[assignment,misc]
    _DASK_IMPORT_ERROR: ImportError | None = error
else:
    _DASK_IMPORT_ERROR = None


def require_dask():
    if distributed is None:
        raise ImportError(
            "rendering on a Dask cluster needs dask.distributed: pip install 'renderer_bindings[batch]'"
        ) from _DASK_IMPORT_ERROR


def local_client(
    workers: int = 2, *, lp_num_threads: int = 1, devices: list[Any] | None = None, **cluster_options: Any
) -> distributed.Client:
    """A Client on a new LocalCluster of `workers` spawned worker processes of one thread each.

    Workers are spawned, never forked, so no GL state crosses into them. `lp_num_threads` sets Mesa's
    llvmpipe rasteriser threads per worker (LP_NUM_THREADS): about cores / workers keeps a software
    rasteriser from oversubscribing the machine. `devices` gives worker i the EGL device
    `devices[i % len(devices)]` (an index, a DRM node path or "software", as RENDERER_EGL_DEVICE takes
    it; `renderer_draw.egl_devices()` lists them). Closing the client closes the cluster.
    """
    require_dask()
    if workers < 1:
        raise _errors.ValueError(f"workers must be 1 or more, not {workers}")
    if devices is not None and not devices:
        raise _errors.ValueError("devices must name at least one device (or be None: each worker's default)")
    # Spawned workers, and a lost worker's place kept long enough for its replacement: settings of this
    # cluster alone (see _local_cluster), never Dask's configuration for the rest of the process.
    from ._local_cluster import ClusterClient, RenderCluster, SpawningNanny

    # A chunk whose worker died twice is run again job by job by the batch itself (see _Batch): Dask's
    # default of four deaths per task would cost a job that kills its worker twelve restarts, not six.
    options: dict[str, Any] = dict(threads_per_worker=1, processes=True, dashboard_address=":0")
    options.update(cluster_options)
    env = {"LP_NUM_THREADS": str(lp_num_threads), **options.pop("env", {})}
    # The cluster starts empty (the client closes it with itself); then one spec per worker, so that each
    # gets its own device; a replacement worker keeps its spec.
    with dask.config.set({"distributed.scheduler.allowed-failures": 1}):
        cluster = RenderCluster(n_workers=0, **options)
    try:
        client = ClusterClient(cluster)
    except BaseException:
        cluster.close()
        raise
    try:
        ((_, spec),) = cluster.new_worker_spec().items()
        spec = {**spec, "cls": SpawningNanny}
        for index in range(workers):
            worker_env = dict(env)
            if devices is not None:
                worker_env["RENDERER_EGL_DEVICE"] = str(devices[index % len(devices)])
            cluster.worker_spec[index] = {**spec, "options": {**spec["options"], "env": worker_env}}
        cluster.scale(workers)
        client.wait_for_workers(workers, timeout=120)  # a worker that cannot start must not hang this
    except BaseException:
        client.close()
        raise
    return client


class _RenderPlugin(WorkerPlugin):
    """Starts the worker's GL thread (window, target, scene) when the worker joins; closes it with the
    session. Neither waits for the GL thread."""

    def __init__(self, name, arguments):
        self.name = name
        self._arguments = arguments
        self.gl = None

    def setup(self, worker):
        self.gl = GLThread(*self._arguments)

    def teardown(self, worker):
        if self.gl is not None:
            self.gl.close()


class _RunCounter(SchedulerPlugin):
    """Logs, under its own name as the topic, every time a task of its session starts processing."""

    def __init__(self, name):
        self.name = name
        self._prefix = f"{name}-"

    async def start(self, scheduler):
        self._scheduler = scheduler

    def transition(self, key, start, finish, *args, **kwargs):
        if finish == "processing" and isinstance(key, str) and key.startswith(self._prefix):
            self._scheduler.log_event(self.name, key)


def _render_task(plugin_name, render, jobs, paths, retries):
    worker = distributed.get_worker()
    plugin = worker.plugins.get(plugin_name)
    if plugin is None or plugin.gl is None:
        raise RuntimeError("this worker has no renderer for the batch: its session was closed")
    result = plugin.gl.render_chunk(render, jobs, paths, retries)
    result.worker = worker.address
    return result


def fetch(client, future, timeout):
    """The result of a finished task, straight from the worker that holds it; TimeoutError after
    `timeout` seconds (None: no bound), e.g. while a result lost with its worker is computed again.

    Dask's default for a client outside the cluster (`Future.result`, `Client.gather`) routes a result
    through the scheduler, which talks pickle protocol 4: a chunk's frames were pickled in band on the
    worker, copied through the scheduler and unpickled here (beside rendering, the largest cost in a
    profile of a batch of arrays). Directly, the client and the worker agree on protocol 5 and the
    arrays' memory travels out of band. A client made with `direct_to_workers=False` (workers this
    process cannot reach) keeps the scheduler's route.
    """
    direct = client.direct_to_workers is not False
    gather = functools.partial(client.gather, future, direct=direct, asynchronous=True)
    return client.sync(gather, callback_timeout=timeout)


def chunk_size(jobs, workers, largest=16):
    """Jobs per task: at most `largest`, at least 4 tasks per worker, and tasks of about equal size in a
    multiple of the workers, so that no worker is left with a last long task while others idle."""
    tasks_per_worker = max(4, math.ceil(jobs / (largest * workers)))
    return max(1, math.ceil(jobs / (tasks_per_worker * workers)))


class DaskSession:
    """One `Renderer` on a cluster: its plugins, registered at open and removed at close."""

    def __init__(self, client, arguments):
        require_dask()
        self._client = client
        self.name = f"renderer-batch-{uuid.uuid4().hex[:12]}"
        client.register_plugin(_RunCounter(self.name))
        try:
            client.register_plugin(_RenderPlugin(self.name, arguments))
        except BaseException:
            client.unregister_scheduler_plugin(self.name)
            raise
        self._batches = 0

    def close(self):
        try:
            self._client.unregister_worker_plugin(self.name)
        finally:
            self._client.unregister_scheduler_plugin(self.name)

    def render(self, jobs, paths, render, retries, size, deadline, bar):
        """(frames, errors, retried job indices, rendering workers, seconds); raises SetupError at once."""
        client = self._client
        _wait_for_a_worker(client, deadline)
        workers = len(client.scheduler_info(n_workers=-1)["workers"])
        size = size or chunk_size(len(jobs), max(workers, 1))
        self._batches += 1
        batch = _Batch(self, jobs, paths, render, retries, f"{self.name}-{self._batches}", deadline, bar)
        start = time.perf_counter()
        batch.run([list(range(first, min(first + size, len(jobs)))) for first in range(0, len(jobs), size)])
        seconds = time.perf_counter() - start
        batch.retried |= self._rerun_jobs(batch)
        return batch.frames, batch.errors, batch.retried, batch.workers, seconds

    def _rerun_jobs(self, batch):
        starts: dict[str, int] = {}
        for _, key in self._client.get_events(self.name):
            starts[key] = starts.get(key, 0) + 1
        return {index for key, indices in batch.keys.items() if starts.get(key, 0) > 1 for index in indices}

    def submit(self, keys, chunks, render, retries):
        return self._client.map(
            _render_task, [self.name] * len(chunks), [render] * len(chunks), *zip(*chunks), [retries] * len(chunks),
            key=keys, pure=False, retries=0,
        )  # fmt: skip


class _Batch:
    """One `render` call on the cluster: submits, collects, splits chunks whose workers kept dying."""

    def __init__(self, session, jobs, paths, render, retries, prefix, deadline, bar):
        self.session, self.jobs, self.paths, self.render, self.retries = session, jobs, paths, render, retries
        self.prefix, self.deadline, self.bar = prefix, deadline, bar
        self.frames: list[Any] = [None] * len(jobs)
        self.errors: dict[int, BaseException] = {}
        self.retried: set[int] = set()
        self.workers: set[str] = set()
        self.keys: dict[str, list[int]] = {}
        self._tasks: dict[Any, tuple[list[int], str]] = {}
        self._alone: list[int] = []  # jobs to try once more, one task at a time
        self._serial = 0

    def run(self, chunks):
        # Results are fetched here, one finished task at a time, not by as_completed(with_results=True):
        # a result whose worker died before it was fetched is computed again, and that fetch may then fail
        # (KilledWorker) inside as_completed's own callback, where the future would never be handed out.
        self._ready = []
        try:
            self._submit(chunks, "chunk")
            while True:
                try:
                    future = self._next()
                except StopIteration:
                    if not self._alone:
                        return
                    self._submit([[self._alone.pop(0)]], "alone")
                    continue
                indices, phase = self._tasks.pop(future)
                try:
                    result = fetch(self.session._client, future, self._remaining())
                except SetupError:
                    raise
                except TimeoutError:
                    self._tasks[future] = (indices, phase)  # still running: cancelled below
                    raise
                except Exception as error:
                    self._failed(indices, phase, error)
                else:
                    self._done(indices, result)
                finally:
                    if future not in self._tasks:
                        future.release()  # the result is here: a worker lost from now on costs nothing
        except TimeoutError:
            raise TimeoutError(
                f"the batch did not finish within its timeout: {sum(f is not None for f in self.frames)} of "
                f"{len(self.jobs)} frames were done"
            ) from None
        finally:
            if self._tasks:
                self.session._client.cancel(list(self._tasks))

    def _remaining(self):
        if self.deadline is None:
            return None
        remaining = self.deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError
        return remaining

    def _next(self):
        """The next finished task; TimeoutError at the deadline, StopIteration when none is left."""
        if not self._ready:
            pending = list(self._tasks)
            if not pending:
                raise StopIteration
            done, _ = distributed.wait(pending, timeout=self._remaining(), return_when="FIRST_COMPLETED")
            self._ready.extend(future for future in pending if future in done)
        return self._ready.pop(0)

    def _submit(self, chunks, phase):
        keys = [f"{self.prefix}-{phase}-{self._serial + number}" for number in range(1, len(chunks) + 1)]
        self._serial += len(chunks)
        work = [([self.jobs[i] for i in chunk], [self.paths[i] for i in chunk]) for chunk in chunks]
        futures = self.session.submit(keys, work, self.render, self.retries)
        for key, chunk, future in zip(keys, chunks, futures):
            self.keys[key] = chunk
            self._tasks[future] = (chunk, phase)

    def _done(self, indices, result):
        self.workers.add(result.worker)
        for position, index in enumerate(indices):
            error = result.errors[position]
            if result.attempts[position] > 1:
                self.retried.add(index)
            if error is not None:
                self.errors[index] = error
            else:
                self.frames[index] = result.paths[position] if result.frames is None else result.frames[position]
        self.bar.update(len(indices))

    def _failed(self, indices, phase, error):
        if isinstance(error, SetupError):
            raise error
        if not isinstance(error, distributed.KilledWorker):
            for index in indices:  # not a job's own error (those come back as results): the task's
                self.errors[index] = error
            self.bar.update(len(indices))
            return
        self.retried.update(indices)
        if len(indices) > 1:
            self._submit([[index] for index in indices], "single")
        elif phase != "alone":
            self._alone.append(indices[0])  # perhaps only queued beside the job that killed the worker
        else:
            self.errors[indices[0]] = RuntimeError(
                f"the worker rendering this job died each time it ran ({type(error).__name__}: {error})"
            )
            self.bar.update(1)


def _wait_for_a_worker(client, deadline):
    """A batch that starts while the cluster's workers are still joining waits for the first one."""
    while not client.scheduler_info(n_workers=-1)["workers"]:
        remaining = None if deadline is None else deadline - time.monotonic()
        if remaining is not None and remaining <= 0:
            raise TimeoutError("no Dask worker joined the cluster within the batch's timeout")
        try:
            client.wait_for_workers(1, timeout=min(remaining, 5.0) if remaining is not None else 5.0)
        except TimeoutError:
            continue

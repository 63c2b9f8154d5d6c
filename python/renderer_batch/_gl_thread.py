"""The rendering core of one process: a thread that owns a headless window, a render target and the scene.

A GL context is current on one thread at a time, while Dask runs tasks on a pool of threads and plugins on
its event loop: so every GL call of a process goes through this one thread, whichever thread asks, and
the caller's own current context is never touched. Nobody ever waits for the thread to end: a job that
runs long, a `setup` that never returns or a Ctrl-C must not hold up a time-out, a plugin's teardown or
the interpreter's exit, so the thread is a daemon that drops the scene and the window when it is told to
close and reaches its next step.
"""

from __future__ import annotations

import concurrent.futures
import contextlib
import dataclasses
import os
import pickle
import queue
import threading
import traceback
import uuid
from pathlib import Path
from typing import Any

from renderer_draw import errors as _errors

_CLOSE = object()


class SetupError(RuntimeError):
    """`setup` raised, or a program of the scene it returned did not link: no job can render. Carries the
    worker's own words (the traceback, the compiler's log) as text, so it crosses processes whatever the
    user's exception was."""


@dataclasses.dataclass
class ChunkResult:
    """What one task sends back: the frames of its jobs in one (n, height, width, 4) array (None when they
    were written as files), the paths written, each job's error (None for a frame) and attempts."""

    frames: Any
    paths: list[Any]
    errors: list[BaseException | None]
    attempts: list[int]
    worker: str = ""


class GLThread:
    """Opens a 1 x 1 headless window, a `width` x `height` render target and the user's scene on a thread
    of its own; renders chunks of jobs there. Construction returns at once: `wait_ready` waits for the
    scene (or raises its SetupError)."""

    def __init__(self, setup, width, height, samples, clear_color):
        self._queue: queue.SimpleQueue[Any] = queue.SimpleQueue()
        self.ready: concurrent.futures.Future[None] = concurrent.futures.Future()
        self.closed = threading.Event()
        self._size = (height, width)
        self._thread = threading.Thread(
            target=self._run, args=(setup, width, height, samples, clear_color), name="renderer-batch-gl", daemon=True
        )
        self._thread.start()

    # ------------------------------------------------------------ any thread

    def wait_ready(self, poll=0.25):
        """Waits for the scene; raises SetupError, or RuntimeError once the renderer is closed."""
        while not self.closed.is_set():
            try:
                return self.ready.result(timeout=poll)
            except concurrent.futures.TimeoutError:
                continue
        raise _errors.RuntimeError("the batch renderer was closed")

    def submit(self, function, *arguments):
        future: concurrent.futures.Future[Any] = concurrent.futures.Future()
        if self.closed.is_set():
            future.set_exception(RuntimeError("the batch renderer was closed"))
        else:
            self._queue.put((future, function, arguments))
        return future

    def render_chunk(self, render, jobs, paths, retries):
        """Renders the jobs on the GL thread and waits for them (the waiting thread stays responsive to
        the renderer being closed)."""
        self.wait_ready()
        return wait(self.submit(self.render_here, render, jobs, paths, retries), self.closed)

    def close(self):
        """Asks the thread to drop the scene, the target and the window once its current step is done;
        returns at once."""
        self.closed.set()
        self._queue.put(_CLOSE)

    # ------------------------------------------------------------ the GL thread

    def _run(self, setup, width, height, samples, clear_color):
        state: dict[str, Any] = {}
        try:
            try:
                self._open(state, setup, width, height, samples, clear_color)
            except BaseException as error:  # every failure of the user's setup is reported
                self.ready.set_exception(error if isinstance(error, SetupError) else _setup_error(error))
                return
            self.ready.set_result(None)
            while (item := self._queue.get()) is not _CLOSE:
                future, function, arguments = item
                if self.closed.is_set():
                    future.set_exception(RuntimeError("the batch renderer was closed"))
                elif future.set_running_or_notify_cancel():
                    try:
                        future.set_result(function(*arguments))
                    except BaseException as error:  # handed to the waiting thread
                        future.set_exception(error)
        finally:
            # GL objects go on the thread whose context is current: the scene's first, the window last.
            for name in ("scene", "target", "window"):
                state.pop(name, None)
            self._state = None
            while not self._queue.empty():
                item = self._queue.get()
                if item is not _CLOSE:
                    item[0].set_exception(RuntimeError("the batch renderer was closed"))

    def _open(self, state, setup, width, height, samples, clear_color):
        import renderer_bindings as rb
        import renderer_draw as rd

        # The window is never shown or drawn into: frames go to the target, so the window stays small.
        with _renderer_part("the headless window"):
            state["window"] = rb.Window(1, 1, rb.WindowBackend.TYPE_EGL)
        with _renderer_part(f"the {width} x {height} render target (samples={samples})"):
            state["target"] = rd.RenderTarget(width, height, samples=samples)
        with _renderer_part(f"the clear colour {clear_color!r}"):
            if clear_color is not None:
                state["target"].clear_color = clear_color
        state["scene"] = setup(state["window"])
        _check_programs(state["scene"])
        self._state = state

    def render_here(self, render, jobs, paths, retries):
        """Renders the jobs; runs on the GL thread (through `submit`)."""
        import numpy as np

        scene, target = self._state["scene"], self._state["target"]
        frames = np.empty((len(jobs), *self._size, 4), np.uint8)
        errors: list[BaseException | None] = [None] * len(jobs)
        attempts = [0] * len(jobs)
        written: list[Any] = [None] * len(jobs)
        for index, (job, path) in enumerate(zip(jobs, paths)):
            for attempt in range(1, retries + 2):
                if self.closed.is_set():
                    raise _errors.RuntimeError("the batch renderer was closed")
                attempts[index] = attempt
                try:
                    with target:
                        render(scene, job, target)
                    target.read_into(frames[index])
                    if path is not None:
                        written[index] = save_atomically(path, frames[index])
                    errors[index] = None
                    break
                except Exception as error:
                    errors[index] = error
        if any(path is not None for path in paths):
            frames = None  # written: the files are the result, the pixels need not travel
        return ChunkResult(frames, written, [_portable(error) for error in errors], attempts)


def wait(future, closed, poll=0.25):
    """`future.result()`, given up with RuntimeError once `closed` is set (the GL thread may still be busy
    with a job that no one waits for any more)."""
    while True:
        try:
            return future.result(timeout=poll)
        except concurrent.futures.TimeoutError:
            if closed.is_set():
                raise _errors.RuntimeError("the batch renderer was closed") from None


def save_atomically(path, frame, fast_png=True):
    """Readers never see a partial file, and a job run twice replaces the file with the same bytes. The
    temporary name is short and hidden, whatever the length of the final name."""
    import renderer_draw as rd

    path = Path(path)
    temporary = path.with_name(f".rb-{uuid.uuid4().hex[:12]}{path.suffix}")  # the suffix picks the format
    try:
        rd.save_image(str(temporary), frame, fast=fast_png)
        os.replace(temporary, path)
    except OSError as error:
        raise OSError(error.errno, f"cannot write frame {path}: {error.strerror}") from None
    finally:
        temporary.unlink(missing_ok=True)
    return path


def _portable(error):
    """The job's exception if it survives pickling (it travels to the client), else a RuntimeError with
    its type and text."""
    if error is None:
        return None
    try:
        pickle.loads(pickle.dumps(error))
        return error
    except Exception:
        return RuntimeError(f"{type(error).__name__}: {error}")


@contextlib.contextmanager
def _renderer_part(what):
    """The batch's own window and target come before `setup`: their failure is named as theirs."""
    try:
        yield
    except Exception as error:
        raise SetupError(f"{what} could not be made: {type(error).__name__}: {error}") from None


def _setup_error(error):
    words = "".join(traceback.format_exception(error)).rstrip()
    return SetupError(f"setup raised {type(error).__name__}: {error}\n{words}")


def _programs(value, seen, depth=0):
    """The renderer_bindings Programs reachable from a scene: through containers, attributes and managers."""
    import renderer_bindings as rb

    if depth > 6 or id(value) in seen or isinstance(value, (str, bytes, int, float, type(None))):
        return
    seen.add(id(value))
    if isinstance(value, rb.Program):
        yield value
    elif isinstance(value, rb.ShaderManager):
        yield from (program for program in value if program is not None)
    elif isinstance(value, dict):
        for item in value.values():
            yield from _programs(item, seen, depth + 1)
    elif isinstance(value, (list, tuple, set, frozenset)):
        for item in value:
            yield from _programs(item, seen, depth + 1)
    elif hasattr(value, "__dict__") and not isinstance(value, type):
        for item in vars(value).values():
            yield from _programs(item, seen, depth + 1)


def _check_programs(scene):
    import renderer_draw as rd

    failed = [program for program in _programs(scene, set()) if not program.linked]
    if failed:
        logs = "\n".join(f"program {program.name!r}:\n{rd.info_log(program).strip()}" for program in failed)
        names = ", ".join(repr(program.name) for program in failed)
        raise SetupError(f"the scene's program {names} did not link:\n{logs}")

"""The public API: `Renderer` (a session that keeps its scene), `render_batch` (one call), their results."""

from __future__ import annotations

import dataclasses
import math
import os
import sys
import time
from collections.abc import Callable, Iterable, Sequence
from pathlib import Path
from typing import TYPE_CHECKING, Any

from renderer_draw import errors as _errors

from ._gl_thread import SetupError

if TYPE_CHECKING:
    import distributed

# The formats rd.save_image writes, by extension.
IMAGE_SUFFIXES = (".png", ".jpg", ".jpeg")
NAME_MAX = 255  # bytes in one file name on Linux file systems


@dataclasses.dataclass(frozen=True)
class BatchSummary:
    """What a batch took: `seconds` runs from the first job's submission to the last frame's arrival (on a
    cluster, a session's first batch includes the workers' set-up, which overlaps it); `workers` counts the
    worker processes that rendered (0 in process);
    `retried` counts jobs that ran again because their worker died or they raised."""

    frames: int
    seconds: float
    workers: int
    retried: int = 0
    in_process: bool = False

    @property
    def frames_per_second(self) -> float:
        """Frames rendered per second of the batch's wall time (infinite for a batch that took no time)."""
        return self.frames / self.seconds if self.seconds > 0 else float("inf")

    def __str__(self) -> str:
        where = "in this process" if self.in_process else f"on {self.workers} worker{'s' if self.workers != 1 else ''}"
        return (
            f"{self.frames} frames in {self.seconds:.2f} s ({self.frames_per_second:.1f} frames/s) {where}; "
            f"{self.retried} job{'s' if self.retried != 1 else ''} retried"
        )


@dataclasses.dataclass(frozen=True)
class BatchResult:
    frames: list[Any]  # (height, width, 4) uint8 arrays, or the files' paths when the batch wrote files
    summary: BatchSummary


class BatchError(_errors.RendererError, RuntimeError):
    """The batch did not render every job: either some jobs failed for good (`failures`, every other frame
    was rendered and written all the same), or the scene could not be set up (`setup_error`, the worker's
    own words: the traceback or the compiler's log; nothing rendered)."""

    def __init__(self, failures: dict[int, BaseException], summary: BatchSummary, setup_error: str | None = None):
        self.failures = failures  # {job index: exception}
        self.summary = summary
        self.setup_error = setup_error
        if setup_error is not None:
            message = f"the batch stopped: the scene could not be set up: {setup_error}"
        else:
            index, error = next(iter(sorted(failures.items())))
            message = (
                f"{len(failures)} of {summary.frames + len(failures)} jobs failed (job indices "
                f"{sorted(failures)}); job {index} raised {type(error).__name__}: {error}"
            )
        super().__init__(message)


class Renderer:
    """A batch-rendering session that keeps its scene: use it as a context manager and call `render` as
    often as needed. `setup(window) -> scene` runs once per process that renders: once per Dask worker of
    `client` (and once on a worker that replaces a lost one), or once in this process with `client=None`.
    Each job renders into a `renderer_draw.RenderTarget` of `width` x `height` (`samples` for MSAA),
    cleared to `clear_color` (RGBA; default transparent black) before each job. `window` is the 1 x 1
    headless window whose context the scene lives in; frames never go to it.
    """

    def __init__(
        self,
        client: distributed.Client | None,
        setup: Callable[[Any], Any],
        *,
        width: int,
        height: int,
        samples: int = 0,
        clear_color: Sequence[float] | None = None,
    ):
        for name, value in (("width", width), ("height", height)):
            if not isinstance(value, int) or value < 1:
                raise _errors.ValueError(f"{name} must be a positive int, not {value!r}")
        if samples < 0:
            raise _errors.ValueError(f"samples must be 0 or more, not {samples}")
        self._client = client
        self._arguments = (setup, width, height, samples, None if clear_color is None else tuple(clear_color))
        self._session: Any = None

    def __enter__(self) -> Renderer:
        self.open()
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def open(self) -> None:
        """Starts setting the scene up (on every worker): returns without waiting for it."""
        if self._session is None:
            if self._client is None:
                from ._in_process import InProcessSession

                self._session = InProcessSession(self._arguments)
            else:
                from ._dask import DaskSession

                self._session = DaskSession(self._client, self._arguments)

    def close(self) -> None:
        """Drops the scene and the windows (on every worker); never waits for a job still running."""
        session, self._session = self._session, None
        if session is not None:
            session.close()

    def render(
        self,
        jobs: Iterable[Any],
        render: Callable[[Any, Any, Any], None],
        *,
        out_dir: str | os.PathLike[str] | None = None,
        filename: str = "frame_{index:05d}.png",
        retries: int = 0,
        chunk_size: int | None = None,
        timeout: float | None = None,
        progress: bool = True,
        print_summary: bool | None = None,
    ) -> BatchResult:
        """Renders one frame per job with `render(scene, job, target)` and returns them in job order.

        With `out_dir`, frames are written there as `filename.format(index=i)` (PNG or JPEG by its
        extension, sub-folders created; each written atomically) and their paths returned; names are
        checked before anything renders. A job that raises runs `1 + retries` times in all; BatchError
        names the jobs that still failed, after all others are done, and stops the batch at once when
        the scene cannot be set up (`setup` raised, or a program of the scene did not link).

        On a cluster, jobs travel in tasks of `chunk_size` jobs (default: at least 4 tasks per worker, at
        most 16 jobs each); the jobs of a worker that dies run again elsewhere (Dask's own mechanism,
        whatever `retries` is). `timeout` (seconds) bounds the whole call, waiting for the scene included:
        TimeoutError, frames written so far stay. `progress` shows a progress bar (tqdm) on standard
        error. The summary is printed once, on standard output, when `print_summary` is true (None: when
        `progress` is), and is always in the result (or the BatchError).
        """
        if retries < 0:
            raise _errors.ValueError(f"retries must be 0 or more, not {retries}")
        if chunk_size is not None and chunk_size < 1:
            raise _errors.ValueError(f"chunk_size must be 1 or more (or None: chosen per cluster), not {chunk_size}")
        if timeout is not None and not (math.isfinite(timeout) and timeout > 0):
            raise _errors.ValueError(f"timeout must be a positive, finite number of seconds (or None), not {timeout}")
        deadline = None if timeout is None else time.monotonic() + timeout
        jobs = list(jobs)
        paths = _plan_paths(out_dir, filename, len(jobs))
        self.open()
        with _progress_bar(len(jobs), progress) as bar:
            try:
                frames, errors, retried, workers, seconds = self._session.render(
                    jobs, paths, render, retries, chunk_size, deadline, bar
                )
            except SetupError as error:
                summary = self._summary(0, 0.0, set(), set())
                raise BatchError({}, summary, setup_error=str(error)) from None
        summary = self._summary(len(jobs) - len(errors), seconds, workers, retried)
        if progress if print_summary is None else print_summary:
            print(summary)
        if errors:
            raise BatchError(dict(sorted(errors.items())), summary)
        return BatchResult(frames, summary)

    def _summary(self, frames, seconds, workers, retried):
        in_process = self._client is None
        return BatchSummary(frames, seconds, 0 if in_process else len(workers), len(retried), in_process)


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
    retries: int = 0,
    chunk_size: int | None = None,
    timeout: float | None = None,
    progress: bool = True,
    print_summary: bool | None = None,
) -> BatchResult:
    """One batch in one call: a `Renderer` of `client` (None: this process) and `setup`, used for one
    `render`. See `Renderer` and `Renderer.render` for the arguments."""
    with Renderer(client, setup, width=width, height=height, samples=samples, clear_color=clear_color) as renderer:
        return renderer.render(
            jobs, render, out_dir=out_dir, filename=filename, retries=retries, chunk_size=chunk_size,
            timeout=timeout, progress=progress, print_summary=print_summary,
        )  # fmt: skip


def _plan_paths(out_dir, filename, count):
    """Every job's file, checked before anything renders: inside `out_dir`, a format by its extension,
    names a file system takes, one file per job; then the folders are made."""
    if out_dir is None:
        return [None] * count
    root = Path(out_dir).resolve()
    paths = []
    for index in range(count):
        try:
            name = filename.format(index=index)
        except (KeyError, IndexError, ValueError) as error:
            raise _errors.ValueError(
                f"filename {filename!r} cannot be formatted with index={index}: {error!r}"
            ) from None
        if "\0" in name:
            raise _errors.ValueError(f"filename {filename!r} gives {name!r}: a file name cannot hold a NUL character")
        relative = Path(name)
        if not name or relative.is_absolute() or ".." in relative.parts:
            raise _errors.ValueError(f"filename {filename!r} gives {name!r}: names must stay inside out_dir")
        if relative.suffix.lower() not in IMAGE_SUFFIXES:
            raise _errors.ValueError(
                f"filename {filename!r} gives {name!r}: its extension picks the format, one of "
                f"{', '.join(IMAGE_SUFFIXES)}"
            )
        for part in relative.parts:
            if len(os.fsencode(part)) > NAME_MAX:
                raise _errors.ValueError(f"filename {filename!r} gives a name longer than {NAME_MAX} bytes: {part!r}")
        path = root / relative
        if path.is_dir():
            raise _errors.ValueError(f"filename {filename!r} gives {name!r}: {path} is a folder, not a file")
        paths.append(path)
    if len(set(paths)) < len(paths):
        raise _errors.ValueError(f"filename {filename!r} gives several jobs one file: put {{index}} in it")
    for folder in sorted({path.parent for path in paths}):
        folder.mkdir(parents=True, exist_ok=True)
    return paths


class _NoBar:
    def __enter__(self):
        return self

    def __exit__(self, *exception):
        pass

    def update(self, count):
        pass


def _progress_bar(frames, shown):
    if not shown:
        return _NoBar()
    import tqdm  # type: ignore[import-untyped]

    return tqdm.tqdm(total=frames, unit="frame", file=sys.stderr)

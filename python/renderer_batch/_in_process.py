"""The in-process path: the batch renders on this process's own GL thread, without Dask.

Jobs go to the GL thread one at a time, so a deadline or a Ctrl-C stops the batch between two jobs and
no queue of work is left behind; the waiting thread never blocks without a bound, and never waits for the
GL thread to end.
"""

from __future__ import annotations

import time
from typing import Any

from renderer_draw import errors as _errors

from ._gl_thread import GLThread


class InProcessSession:
    def __init__(self, arguments):
        self._gl = GLThread(*arguments)

    def close(self):
        self._gl.close()

    def render(self, jobs, paths, render, retries, size, deadline, bar):
        """(frames, errors, retried job indices, rendering workers, seconds); raises SetupError at once."""
        gl = self._gl
        _wait(gl.ready, deadline, gl, "the scene was still being set up")
        frames: list[Any] = [None] * len(jobs)
        errors: dict[int, BaseException] = {}
        retried: set[int] = set()
        start = time.perf_counter()
        for index, (job, path) in enumerate(zip(jobs, paths)):
            future = gl.submit(gl.render_here, render, [job], [path], retries)
            try:
                result = _wait(future, deadline, gl, f"{index} of {len(jobs)} frames were done")
            finally:
                future.cancel()
            if result.attempts[0] > 1:
                retried.add(index)
            if result.errors[0] is not None:
                errors[index] = result.errors[0]
            else:
                frames[index] = result.paths[0] if result.frames is None else result.frames[0]
            bar.update(1)
        return frames, errors, retried, set(), time.perf_counter() - start


def _wait(future, deadline, gl, progress, poll=0.25):
    while True:
        remaining = poll if deadline is None else min(poll, deadline - time.monotonic())
        if remaining <= 0:
            raise TimeoutError(f"the batch did not finish within its timeout ({progress})")
        try:
            return future.result(timeout=remaining)
        except TimeoutError:
            if gl.closed.is_set():
                raise _errors.RuntimeError("the batch renderer was closed") from None

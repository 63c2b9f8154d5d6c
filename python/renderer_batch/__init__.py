"""Batch rendering: many frames of one scene, across processes and machines, on Dask.

    import renderer_batch

    def setup(window):                  # once per worker process: build the scene
        ...
        return scene

    def render(scene, job, target):     # once per job, between target.Begin() and target.End()
        ...

    with renderer_batch.Renderer(client, setup, width=256, height=256) as renderer:
        result = renderer.render(poses, render)      # as often as needed: the scene stays
    result.frames    # one (height, width, 4) uint8 array per job, in job order
    result.summary   # frames, seconds, frames per second, workers, jobs retried

    result = renderer_batch.render_batch(poses, setup, render, width=256, height=256, client=client)

Each Dask worker process opens one headless (EGL) window once per session, through a worker plugin, and
keeps the scene that `setup` built for every job it runs. With `out_dir` the frames are written as image
files and their paths returned instead. With `client=None` the batch renders in this process, without Dask.

`setup`, `render` and the jobs travel to the scheduler and the workers by pickle (Dask uses cloudpickle):
use functions every process of the cluster can import (or that cloudpickle can carry by value) and jobs
of plain data.

Dask is optional (`pip install renderer_bindings[batch]`): this module imports without it, and only
the paths that need a cluster raise ImportError.
"""

from renderer_draw._version import package_version as _package_version

from ._api import BatchError, BatchResult, BatchSummary, Renderer, render_batch
from ._dask import local_client

__version__ = _package_version()

__all__ = ["BatchError", "BatchResult", "BatchSummary", "Renderer", "local_client", "render_batch"]

"""The Dask settings `local_client` needs, for its own cluster only.

Dask's configuration is one dictionary for the whole process. The settings below are read by the nanny when
it starts a worker process (replacements included) and by the cluster when a worker is lost; both happen in
this process, on the cluster's event loop. So they are put in place only while this cluster's own code runs:
around each step of a nanny's `instantiate` coroutine, and around the cluster's (synchronous) handling of a
lost worker. The user's configuration is left as it was, and other clusters of the process see theirs.
"""

from __future__ import annotations

import types
from typing import Any

import dask
import distributed
from distributed.deploy.local import LocalCluster

# How long a lost worker's place is kept for its replacement. Dask's 15 s is less than a spawned replacement
# (interpreter, modules, GL context) takes on a loaded machine, which left the cluster a worker short after a
# job killed its process.
LOST_WORKER_TIMEOUT = "300s"
# Workers are spawned, never forked, so no GL state crosses into them.
NANNY_SETTINGS = {"distributed.worker.multiprocessing-method": "spawn"}
CLUSTER_SETTINGS = {"distributed.deploy.lost-worker-timeout": LOST_WORKER_TIMEOUT}


@types.coroutine
def _each_step_with(settings: dict[str, Any], coroutine):
    """Runs `coroutine` with `settings` in Dask's configuration during its own steps only."""
    value: Any = None
    error: BaseException | None = None
    while True:
        with dask.config.set(settings):
            try:
                yielded = coroutine.send(value) if error is None else coroutine.throw(error)
            except StopIteration as stop:
                return stop.value
        value, error = None, None
        try:
            value = yield yielded
        except BaseException as raised:  # delivered to the coroutine at its next step
            error = raised


class SpawningNanny(distributed.Nanny):
    """A nanny that starts its worker process by spawning, whatever the process's configuration says."""

    async def instantiate(self):
        return await _each_step_with(NANNY_SETTINGS, super().instantiate())


class RenderCluster(LocalCluster):
    """A LocalCluster that keeps a lost worker's place for LOST_WORKER_TIMEOUT."""

    def _update_worker_status(self, op, msg):
        with dask.config.set(CLUSTER_SETTINGS):
            super()._update_worker_status(op, msg)


class ClusterClient(distributed.Client):
    """A Client that closes its cluster when it is closed, as a Client that made its own cluster does."""

    def close(self, *args, **kwargs):
        try:
            return super().close(*args, **kwargs)
        finally:
            self.cluster.close()

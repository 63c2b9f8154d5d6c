"""A place in a scene: a pose, a parent, and what sits there (a mesh, a light or a camera)."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks

if TYPE_CHECKING:
    from .scene import Scene

ID_MAX = 2**32 - 1


class Node:
    """A node of a :class:`Scene`, made by :meth:`Scene.add`.

    Attributes
    ----------
    item : Mesh, Light, Camera or None
        What the node holds.
    pose : ndarray (4, 4)
        The node's transform relative to its parent (the world when it has none). Assigning it updates the
        scene's GPU buffers at the next render, in place.
    poses : ndarray (n, 4, 4) or None
        For a mesh drawn n times (instancing): each instance's transform within the node.
    label : int
        The semantic class written to the `label` output (0 .. 2**32 - 1).
    instance_id : int
        The id written to the `instance` output (1 .. 2**32 - 1; 0 is the background).
    instance_ids : ndarray of uint32 or None
        With `poses`: one id per instance instead of `instance_id` for all.
    """

    def __init__(
        self,
        scene: Scene,
        item: Any,
        pose: np.ndarray,
        parent: Node | None,
        name: str | None,
        label: int,
        instance_id: int,
    ) -> None:
        self._scene = scene
        self.item = item
        self.parent = parent
        self.name = name
        self._pose = pose
        self._poses: np.ndarray | None = None
        self.label = _checks.count(label, "label", low=0, high=ID_MAX)
        self.instance_id = _checks.count(instance_id, "instance_id", low=1, high=ID_MAX)
        self._instance_ids: np.ndarray | None = None

    @property
    def pose(self) -> np.ndarray:
        return self._pose.copy()

    @pose.setter
    def pose(self, value: Any) -> None:
        self._pose = _checks.matrix4(value, "pose")
        self._scene._poses_changed()

    @property
    def poses(self) -> np.ndarray | None:
        return None if self._poses is None else self._poses.copy()

    @poses.setter
    def poses(self, value: Any) -> None:
        from .mesh import Mesh

        if value is None:
            matrices = None
        else:
            if not isinstance(self.item, Mesh):
                raise _errors.ValueError("only a node holding a mesh takes instance poses")
            matrices = _checks.matrices4(value, "poses")
        if self._instance_ids is not None and (matrices is None or len(matrices) != len(self._instance_ids)):
            self._instance_ids = None
        self._poses = matrices
        self._scene._geometry_changed()

    @property
    def instance_ids(self) -> np.ndarray | None:
        return None if self._instance_ids is None else self._instance_ids.copy()

    @instance_ids.setter
    def instance_ids(self, value: Any) -> None:
        if value is None:
            self._instance_ids = None
        else:
            ids = np.asarray(value)
            if ids.dtype.kind not in "iu" or ids.ndim != 1:
                raise _errors.ValueError("instance_ids must be a 1-dimensional array of integers")
            if len(ids) != self.instance_count:
                raise _errors.ValueError(f"instance_ids has {len(ids)} ids for {self.instance_count} instances")
            if len(ids) and (ids.min() < 1 or ids.max() > ID_MAX):
                raise _errors.ValueError(f"instance_ids must lie within 1 .. {ID_MAX}")
            self._instance_ids = ids.astype(np.uint32)
        self._scene._poses_changed()

    @property
    def instance_count(self) -> int:
        """How many times the node's mesh is drawn: len(poses), or 1."""
        return 1 if self._poses is None else len(self._poses)

    def __setattr__(self, name: str, value: Any) -> None:
        if name == "label":
            value = _checks.count(value, "label", low=0, high=ID_MAX)
        elif name == "instance_id":
            value = _checks.count(value, "instance_id", low=1, high=ID_MAX)
        object.__setattr__(self, name, value)
        if name in ("label", "instance_id") and "_instance_ids" in self.__dict__:
            self._scene._poses_changed()

    def __repr__(self) -> str:
        name = f"{self.name!r}, " if self.name else ""
        return f"Node({name}item={type(self.item).__name__}, label={self.label}, instance_id={self.instance_id})"

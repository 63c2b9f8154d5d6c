"""The scene: nodes with poses, holding meshes, lights and cameras."""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks
from .cameras import Camera
from .lights import Light
from .mesh import Mesh
from .node import Node


class Scene:
    """Meshes, lights and cameras at poses, for :class:`Renderer`.

    Parameters
    ----------
    ambient : sequence of 3 floats
        Linear RGB ambient light, multiplied into every lit material's base colour (default black).
    bg_color : sequence of 4 floats
        The background the colour output shows where nothing is drawn: sRGB-encoded RGBA within 0 .. 1
        (default transparent black).

    Examples
    --------
    >>> scene = Scene(ambient=(0.1, 0.1, 0.1))
    >>> box = scene.add(Mesh.from_trimesh(trimesh.creation.box()), pose=np.eye(4), label=3)
    """

    def __init__(self, ambient: Any = (0.0, 0.0, 0.0), bg_color: Any = (0.0, 0.0, 0.0, 0.0)) -> None:
        self.ambient = ambient
        self.bg_color = bg_color
        self._nodes: list[Node] = []
        self._next_instance_id = 1
        self._geometry_version = 0
        self._pose_version = 0

    def __setattr__(self, name: str, value: Any) -> None:
        if name == "ambient":
            value = _checks.vector(value, "ambient", 3, low=0.0)
        elif name == "bg_color":
            value = _checks.vector(value, "bg_color", 4, low=0.0, high=1.0)
        object.__setattr__(self, name, value)

    def add(
        self,
        item: Mesh | Light | Camera | None,
        pose: Any = None,
        *,
        parent: Node | None = None,
        name: str | None = None,
        label: int = 0,
        instance_id: int | None = None,
        poses: Any = None,
    ) -> Node:
        """Places `item` at `pose` (4 x 4, relative to `parent`, identity by default) and returns its node.

        Parameters
        ----------
        item : Mesh, Light, Camera or None
            None makes an empty node, a frame for children.
        parent : Node, optional
            A node of this scene.
        label : int
            The semantic class (`label` output), default 0.
        instance_id : int, optional
            The `instance` output's id; by default 1, 2, 3, ... in the order nodes are added.
        poses : array_like (n, 4, 4), optional
            For a mesh: n instances drawn by one command, each at `pose @ poses[i]`.

        Raises
        ------
        TypeError
            For an item of another kind; ValueError for NaN or misshapen poses, a parent of another scene, or
            ids out of range.
        """
        if item is not None and not isinstance(item, Mesh | Light | Camera):
            raise _errors.TypeError(f"a scene holds Mesh, Light and Camera objects, not {type(item).__name__}")
        if parent is not None and (
            not isinstance(parent, Node) or parent._scene is not self or parent not in self._nodes
        ):
            raise _errors.ValueError("parent must be a node of this scene")
        matrix = np.eye(4) if pose is None else _checks.matrix4(pose, "pose")
        if instance_id is None:
            instance_id = self._next_instance_id
        node = Node(self, item, matrix, parent, name, label, instance_id)
        if poses is not None:
            node.poses = poses
        self._next_instance_id = max(self._next_instance_id, node.instance_id + 1)
        self._nodes.append(node)
        self._geometry_changed()
        return node

    def remove(self, node: Node) -> None:
        """Takes `node` and its descendants out of the scene. Raises ValueError for a node not in it."""
        if node not in self._nodes:
            raise _errors.ValueError("the node is not in this scene")
        gone = {id(node)}
        for other in self._nodes:  # parents come before their children
            if other.parent is not None and id(other.parent) in gone:
                gone.add(id(other))
        self._nodes = [other for other in self._nodes if id(other) not in gone]
        self._geometry_changed()

    def set_pose(self, node: Node, pose: Any) -> None:
        """Sets `node.pose` (the same as assigning it)."""
        node.pose = pose

    @property
    def nodes(self) -> list[Node]:
        """The nodes, in the order they were added."""
        return list(self._nodes)

    def __iter__(self) -> Iterator[Node]:
        return iter(list(self._nodes))

    def __len__(self) -> int:
        return len(self._nodes)

    @property
    def mesh_nodes(self) -> list[Node]:
        return [node for node in self._nodes if isinstance(node.item, Mesh)]

    @property
    def light_nodes(self) -> list[Node]:
        return [node for node in self._nodes if isinstance(node.item, Light)]

    @property
    def camera_nodes(self) -> list[Node]:
        return [node for node in self._nodes if isinstance(node.item, Camera)]

    @property
    def main_camera_node(self) -> Node | None:
        """The first camera node added, which render() uses when given no camera."""
        cameras = self.camera_nodes
        return cameras[0] if cameras else None

    def world_pose(self, node: Node) -> np.ndarray:
        """The node's transform to the world: its parents' poses applied to its own."""
        pose = node._pose
        parent = node.parent
        while parent is not None:
            pose = parent._pose @ pose
            parent = parent.parent
        return pose

    def world_poses(self, nodes: list[Node]) -> np.ndarray:
        """World transforms of `nodes`, (n, 4, 4)."""
        if all(node.parent is None for node in nodes):
            return np.array([node._pose for node in nodes]).reshape(-1, 4, 4)
        cache: dict[int, np.ndarray] = {}
        for node in self._nodes:
            parent = cache.get(id(node.parent)) if node.parent is not None else None
            cache[id(node)] = node._pose if parent is None else parent @ node._pose
        return np.array([cache[id(node)] for node in nodes]).reshape(-1, 4, 4)

    @property
    def bounds(self) -> np.ndarray:
        """The axis-aligned world bounds of every mesh, (2, 3); zeros for a scene without meshes."""
        corners = []
        for node in self.mesh_nodes:
            box = node.item.bounds
            cube = np.array([[box[i][0], box[j][1], box[k][2], 1.0] for i in (0, 1) for j in (0, 1) for k in (0, 1)])
            poses = node._poses if node._poses is not None else np.eye(4)[None]
            world = self.world_pose(node)
            for pose in poses:
                corners.append((world @ pose @ cube.T).T[:, :3])
        if not corners:
            return np.zeros((2, 3))
        points = np.concatenate(corners)
        return np.stack([points.min(axis=0), points.max(axis=0)])

    def _geometry_changed(self) -> None:
        self._geometry_version += 1
        self._pose_version += 1

    def _poses_changed(self) -> None:
        self._pose_version += 1

    def __repr__(self) -> str:
        return (
            f"Scene(meshes={len(self.mesh_nodes)}, lights={len(self.light_nodes)}, cameras={len(self.camera_nodes)}, "
            f"ambient={self.ambient.tolist()})"
        )

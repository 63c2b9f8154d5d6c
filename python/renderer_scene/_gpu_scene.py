"""One scene's data on the GPU: every mesh in one vertex pool and one index buffer, per-object records,
materials and lights in storage buffers, every texture in one texture array, and one draw command per mesh
node. Geometry is uploaded when meshes are added or removed; poses, material values and lights are packed in
NumPy and written into the same buffers, in place, when they change."""

from __future__ import annotations

from typing import Any

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
from renderer_draw import errors as _errors

from ._shaders import OBJECT_INPUTS, VERTEX_INPUTS
from ._shadows import map_count
from .lights import SpotLight
from .material import TEXTURE_SLOTS, Material
from .mesh import Mesh

VERTEX_RECORD = np.dtype(
    [("a_position", "f4", 3), ("a_normal", "f4", 3), ("a_uv", "f4", 2), ("a_color", "f4", 4), ("a_size", "f4")]
)
# One instance's record: its matrices column by column, as GL reads a matrix attribute.
OBJECT_RECORD = np.dtype([("a_model", "f4", (4, 4)), ("a_normal_matrix", "f4", (3, 3)), ("a_ids", "u4", 4)])
MATERIAL_WORDS = 20  # vec4 x 3, ivec4 x 2
LIGHT_WORDS = 20  # vec4 x 4, ivec4
MAX_TEXTURE_SIZE = 2048
ALPHA_CODES = {"opaque": 0, "mask": 1, "blend": 2}
UNLIT, DOUBLE_SIDED = 1, 2

assert tuple(name for name, _ in VERTEX_INPUTS) == VERTEX_RECORD.names
assert tuple(name for name, _ in OBJECT_INPUTS) == OBJECT_RECORD.names


class GrowingBuffer:
    """An rd.Buffer written in place, replaced by a larger one only when the data outgrows it."""

    def __init__(self) -> None:
        self.buffer: Any = None

    def write(self, data: np.ndarray) -> Any:
        if self.buffer is None or self.buffer.size < data.nbytes:
            self.buffer = rd.Buffer(size=max(int(data.nbytes * 1.5), data.nbytes, 16))
        self.buffer.write(data)
        return self.buffer


class GpuScene:
    """What a Renderer keeps on the GPU for one Scene (see the module's text)."""

    def __init__(self, scene: Any) -> None:
        self.scene = scene
        self.geometry_version = -1
        self.pose_version = -1
        self.texture_version = -1
        self.objects = GrowingBuffer()
        self.materials_buffer = GrowingBuffer()
        self.lights_buffer = GrowingBuffer()
        self.shadows = False  # whether the lights' shadow switches count (the renderer's switch)
        self.shadow_map_count = 0
        self.linked: tuple[int, int] | None = None  # (program, objects buffer) the vertex array was linked for

    def update(self) -> None:
        """Brings the GPU copy up to date with the scene."""
        if self.geometry_version != self.scene._geometry_version:
            self._upload_geometry()
            self.geometry_version = self.scene._geometry_version
            self.pose_version = -1
            self.texture_version = -1
        textures = sum(material._texture_version for material in self.materials)
        if self.texture_version != textures:
            self._upload_textures()
            self.texture_version = textures
        if self.pose_version != self.scene._pose_version:
            self._write_objects()
            self.pose_version = self.scene._pose_version
        self._write_materials()
        self._write_lights()

    # Geometry: once per change of the scene's meshes.
    def _upload_geometry(self) -> None:
        self.nodes = [node for node in self.scene.mesh_nodes]
        meshes: dict[int, Mesh] = {}
        for node in self.nodes:
            meshes.setdefault(id(node.item), node.item)
        self.meshes = list(meshes.values())
        materials: dict[int, Material] = {}
        for mesh in self.meshes:
            materials.setdefault(id(mesh.material), mesh.material)
        self.materials = list(materials.values()) or [Material()]
        material_index = {key: index for index, key in enumerate(materials)}

        vertex_counts = np.array([len(mesh.positions) for mesh in self.meshes], np.int64)
        index_counts = np.array([mesh.indices.size for mesh in self.meshes], np.int64)
        base_vertex = np.concatenate([[0], np.cumsum(vertex_counts)[:-1]]) if self.meshes else np.zeros(0, np.int64)
        first_index = np.concatenate([[0], np.cumsum(index_counts)[:-1]]) if self.meshes else np.zeros(0, np.int64)
        if vertex_counts.sum() >= 2**31:
            raise _errors.OverflowError(
                "the scene's meshes hold 2**31 vertices or more, more than one draw can address"
            )
        self.has_geometry = bool(self.meshes)
        if self.has_geometry:
            pool = np.zeros(int(vertex_counts.sum()), VERTEX_RECORD)
            for mesh, start, count in zip(self.meshes, base_vertex, vertex_counts):
                rows = pool[start : start + count]
                rows["a_position"] = mesh.positions
                rows["a_normal"] = mesh.normals
                if mesh.uvs is not None:
                    rows["a_uv"] = mesh.uvs
                rows["a_color"] = mesh.colors if mesh.colors is not None else 1.0
                rows["a_size"] = mesh.sizes
            self.vertex_buffer = rd.Buffer(pool)
            # Indices are stored already offset by their mesh's first vertex (base_vertex stays 0): the draw
            # check compares the index buffer's largest index plus base_vertex with the vertex count, which
            # would refuse a pool whose first mesh has more vertices than a later one.
            self.index_buffer = rd.IndexBuffer(
                np.concatenate(
                    [mesh.indices.reshape(-1) + np.uint32(start) for mesh, start in zip(self.meshes, base_vertex)]
                )
            )

            self.vertex_array = rb.VertexArray()
            self.vertex_array.SetIndexBuffer(self.index_buffer)
            self.linked = None

        mesh_slot = {id(mesh): slot for slot, mesh in enumerate(self.meshes)}
        instances = np.array([node.instance_count for node in self.nodes], np.int64)
        self.instance_counts = instances
        self.instanced = [index for index, node in enumerate(self.nodes) if node._poses is not None]
        self.record_count = int(instances.sum())
        slots = np.array([mesh_slot[id(node.item)] for node in self.nodes], np.int64)
        self.commands = np.zeros(len(self.nodes), rd.DRAW_ELEMENTS_COMMAND)
        if len(self.nodes):
            self.commands["count"] = index_counts[slots]
            self.commands["instance_count"] = instances
            self.commands["first_index"] = first_index[slots]
            self.commands["base_instance"] = np.concatenate([[0], np.cumsum(instances)[:-1]])
        self.node_material = np.array([material_index[id(node.item.material)] for node in self.nodes], np.int64)
        self.node_points = np.array([node.item.primitive == "points" for node in self.nodes], bool)

    def _upload_textures(self) -> None:
        images: list[np.ndarray] = []
        self.texture_layers: list[dict[str, int]] = []
        for material in self.materials:
            layers = {}
            for slot, image in material.textures().items():
                layers[slot] = len(images)
                images.append(image)
            self.texture_layers.append(layers)
        size = min(MAX_TEXTURE_SIZE, max((max(image.shape[:2]) for image in images), default=1))
        stack = np.full((max(len(images), 1), size, size, 4), 255, np.uint8)
        for layer, image in enumerate(images):
            rows = (np.arange(size) * image.shape[0] // size)[::-1]  # flipped: row 0 of the layer is v = 0
            columns = np.arange(size) * image.shape[1] // size
            stack[layer] = image[rows][:, columns]
        self.texture_array = rd.TextureArray(stack, mipmaps=True)

    # Per-frame data: written into the same buffers.
    def _write_objects(self) -> None:
        records = np.zeros(max(self.record_count, 1), OBJECT_RECORD)
        if self.record_count:
            counts = self.instance_counts
            model = np.repeat(self.scene.world_poses(self.nodes), counts, axis=0)
            ids = np.repeat(np.array([node.instance_id for node in self.nodes], np.uint32), counts)
            starts = np.concatenate([[0], np.cumsum(counts)[:-1]])
            for index in self.instanced:  # nodes with instance poses: their records one by one
                node, start = self.nodes[index], starts[index]
                rows = slice(start, start + counts[index])
                model[rows] = model[start] @ node._poses
                if node._instance_ids is not None:
                    ids[rows] = node._instance_ids
            linear = model[:, :3, :3]
            invertible = np.abs(np.linalg.det(linear))[:, None, None] > 1e-30
            normal = np.linalg.inv(np.where(invertible, linear, np.eye(3))).transpose(0, 2, 1)
            records["a_model"] = model.transpose(0, 2, 1)  # column by column, as GL reads a matrix
            records["a_normal_matrix"] = normal.transpose(0, 2, 1)
            records["a_ids"][:, 0] = np.repeat(self.node_material, counts)
            records["a_ids"][:, 1] = ids
            records["a_ids"][:, 2] = np.repeat(np.array([node.label for node in self.nodes], np.uint32), counts)
        self.objects.write(records)

    def link(self, program: Any) -> None:
        """Feeds `program`'s inputs from the vertex pool and the object records, when not linked so already."""
        key = (id(program), id(self.objects.buffer))
        if self.linked == key:
            return
        rd.link_buffer(self.vertex_array, self.vertex_buffer, program, VERTEX_RECORD, allow_missing=True)
        rd.link_buffer(self.vertex_array, self.objects.buffer, program, OBJECT_RECORD, divisor=1, allow_missing=True)
        self.linked = key

    def _write_materials(self) -> None:
        records = np.zeros((len(self.materials), MATERIAL_WORDS), np.float32)
        words = records.view(np.int32)
        for row, (material, layers) in enumerate(zip(self.materials, self.texture_layers)):
            records[row, 0:4] = material.base_color
            records[row, 4:7] = material.emissive
            records[row, 7] = material.alpha_cutoff
            records[row, 8:12] = (
                material.metallic,
                material.roughness,
                material.normal_scale,
                material.occlusion_strength,
            )
            words[row, 12:17] = [layers.get(slot, -1) for slot in TEXTURE_SLOTS]
            words[row, 17] = ALPHA_CODES[material.alpha_mode]
            words[row, 18] = (UNLIT if material.unlit else 0) | (DOUBLE_SIDED if material.double_sided else 0)
        self.materials_buffer.write(records)

    def _write_lights(self) -> None:
        nodes = self.scene.light_nodes
        records = np.zeros((max(len(nodes), 1), LIGHT_WORDS), np.float32)
        words = records.view(np.int32)
        first_map = 0
        for row, (node, pose) in enumerate(zip(nodes, self.scene.world_poses(nodes))):
            light = node.item
            records[row, 0:3] = light.color * light.intensity
            records[row, 3] = light.kind
            records[row, 4:7] = pose[:3, 3]
            direction = -pose[:3, 2]
            records[row, 8:11] = direction / max(np.linalg.norm(direction), 1e-12)
            records[row, 11] = getattr(light, "range", None) or 0.0
            if isinstance(light, SpotLight):
                scale = 1.0 / max(1e-3, np.cos(light.inner_cone_angle) - np.cos(light.outer_cone_angle))
                records[row, 12:14] = scale, -np.cos(light.outer_cone_angle) * scale
            maps = map_count(light) if self.shadows else 0
            words[row, 16:18] = first_map, maps
            first_map += maps
        self.shadow_map_count = first_map
        self.light_count = len(nodes)
        self.lights_buffer.write(records)

    def groups(self) -> list[tuple[str, bool, np.ndarray]]:
        """The draw groups in drawing order: (primitive kind, cull back faces, commands); each is one
        multi-draw per view. Opaque and masked geometry comes first, blended last."""
        if not len(self.nodes):
            return []
        blend = np.array([m.alpha_mode == "blend" for m in self.materials])[self.node_material]
        double = np.array([m.double_sided for m in self.materials])[self.node_material]
        commands, points = self.commands, self.node_points
        result = []
        for kind, cull, mask in (
            ("triangles", True, ~points & ~blend & ~double),
            ("triangles", False, ~points & ~blend & double),
            ("points", False, points),
            ("blend", False, ~points & blend),
        ):
            if mask.any():
                result.append((kind, cull, merge_runs(commands[mask])))
        return result


def merge_runs(commands: np.ndarray) -> np.ndarray:
    """`commands` with each run of draws of one mesh whose object records follow one another made one
    instanced draw: many nodes of one mesh cost llvmpipe one draw instead of one each."""
    if len(commands) < 2:
        return commands
    same_mesh = (commands["count"][1:] == commands["count"][:-1]) & (
        commands["first_index"][1:] == commands["first_index"][:-1]
    )
    follows = commands["base_instance"][1:] == commands["base_instance"][:-1] + commands["instance_count"][:-1]
    starts = np.flatnonzero(np.concatenate([[True], ~(same_mesh & follows)]))
    if len(starts) == len(commands):
        return commands
    merged = commands[starts].copy()
    merged["instance_count"] = np.add.reduceat(commands["instance_count"], starts)
    return merged

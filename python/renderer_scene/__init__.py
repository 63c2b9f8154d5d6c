"""Scenes of meshes, lights and cameras rendered to colour, depth, normals and object ids, on the GPU-side draw
path of renderer_draw: every mesh in one vertex pool, per-object data in storage buffers, one multi-draw per
pass, many views per call. trimesh (optional: the `scene` extra) reads mesh files.

Examples
--------
>>> import numpy as np, trimesh
>>> import renderer_scene as rs
>>> scene = rs.Scene(ambient=(0.1, 0.1, 0.1))
>>> scene.add(rs.Mesh.from_trimesh(trimesh.creation.icosphere()), label=1)
>>> scene.add(rs.DirectionalLight(intensity=3.0))
>>> pose = np.eye(4); pose[2, 3] = 3.0
>>> scene.add(rs.PerspectiveCamera(yfov=np.pi / 3), pose=pose)
>>> with rs.Renderer(256, 256) as renderer:
...     out = renderer.render(scene, outputs=("color", "depth", "instance"))
"""

from ._trimesh import load
from .cameras import (
    Camera,
    IntrinsicsCamera,
    OrthographicCamera,
    PerspectiveCamera,
    look_at,
    opencv_to_opengl,
    opengl_to_opencv,
)
from .lights import DirectionalLight, Light, PointLight, SpotLight
from .material import Material
from .mesh import Mesh
from .node import Node
from .renderer import OUTPUTS, Renderer
from .scene import Scene
from .viewer import view

__all__ = [
    "OUTPUTS",
    "Camera",
    "DirectionalLight",
    "IntrinsicsCamera",
    "Light",
    "Material",
    "Mesh",
    "Node",
    "OrthographicCamera",
    "PerspectiveCamera",
    "PointLight",
    "Renderer",
    "Scene",
    "SpotLight",
    "load",
    "look_at",
    "opencv_to_opengl",
    "opengl_to_opencv",
    "view",
]

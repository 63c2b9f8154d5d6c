"""Picking by object id: three objects drawn into an unsigned-integer target, the id under a pixel read back."""

import sys

import moderngl
import numpy as np

VERTEX = """#version 330
in vec2 in_pos;
void main() { gl_Position = vec4(in_pos, 0.0, 1.0); }
"""
FRAGMENT = """#version 330
uniform uint object_id;
out uint id;
void main() { id = object_id; }
"""
triangles = np.array(
    [
        [-0.9, -0.9],
        [0.1, -0.9],
        [-0.4, 0.2],
        [0.0, 0.0],
        [0.9, 0.1],
        [0.3, 0.9],
        [-0.8, 0.3],
        [-0.1, 0.4],
        [-0.6, 0.95],
    ],
    np.float32,
)

ctx = moderngl.create_standalone_context(backend="egl")
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
objects = ctx.vertex_array(program, [(ctx.buffer(triangles), "2f", "in_pos")])
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 1, dtype="u4")])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
for index in range(3):
    program["object_id"] = index + 1
    objects.render(vertices=3, first=3 * index)
picked = np.frombuffer(fbo.read(viewport=(40, 44, 1, 1), components=1, dtype="u4"), np.uint32)[0]
print("picked object", picked)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=1, dtype="u4"), np.uint32).reshape(64, 64)[::-1])

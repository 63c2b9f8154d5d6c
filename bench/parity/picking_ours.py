"""Picking by object id: three objects drawn into an unsigned-integer target, the id under a pixel read back."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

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

window = rd.window(64, 64, "egl")
program = rb.Program("ids", VERTEX, FRAGMENT)
objects = rd.vertex_array(program, [(triangles, "2f", "in_pos")])
target = rd.RenderTarget(64, 64, color_format="r32ui", depth=False)
with target:
    program.Bind()
    for index in range(3):
        rd.set_uniform(program, "object_id", index + 1)
        rd.draw(objects, count=3, first=3 * index)
print("picked object", target.read(0, rect=(40, 19, 1, 1))[0, 0])
np.save(sys.argv[1], target.read())

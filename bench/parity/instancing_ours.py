"""2,000 instanced objects: one small triangle drawn at 2,000 offsets with 2,000 colours in one call."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

VERTEX = """#version 330
in vec2 in_pos;
in vec2 in_offset;
in vec3 in_colour;
out vec3 colour;
void main() {
    colour = in_colour;
    gl_Position = vec4(in_pos + in_offset, 0.0, 1.0);
}
"""
FRAGMENT = """#version 330
in vec3 colour;
out vec4 out_colour;
void main() { out_colour = vec4(colour, 1.0); }
"""
shape = np.array([[0.0, 0.0], [0.03, 0.0], [0.0, 0.04]], np.float32)
i = np.arange(2000)
instances = np.column_stack([i % 50 / 25.0 - 1.0, i // 50 / 20.0 - 1.0, i % 7 / 6.0, i % 11 / 10.0, i % 13 / 12.0])

window = rd.window(64, 64, "egl")
program = rb.Program("instanced", VERTEX, FRAGMENT)
objects = rd.vertex_array(
    program, [(shape, "2f", "in_pos"), (instances.astype("f4"), "2f 3f/i", "in_offset", "in_colour")]
)
target = rd.RenderTarget(64, 64, depth=False)
with target:
    program.Bind()
    rd.draw(objects, instances=2000)
np.save(sys.argv[1], target.read())

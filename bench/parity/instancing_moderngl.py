"""2,000 instanced objects: one small triangle drawn at 2,000 offsets with 2,000 colours in one call."""

import sys

import moderngl
import numpy as np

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

ctx = moderngl.create_standalone_context(backend="egl")
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
objects = ctx.vertex_array(
    program,
    [(ctx.buffer(shape), "2f", "in_pos"), (ctx.buffer(instances.astype("f4")), "2f 3f/i", "in_offset", "in_colour")],
)
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
objects.render(instances=2000)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

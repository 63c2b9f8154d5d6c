"""A ray-marched volume: a 3D texture of a soft ball, integrated along z for each pixel."""

import sys

import moderngl
import numpy as np

VERTEX = """#version 330
out vec2 uv;
void main() {
    uv = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
"""
FRAGMENT = """#version 330
uniform sampler3D volume;
uniform int steps;
in vec2 uv;
out vec4 colour;
void main() {
    float density = 0.0;
    for (int i = 0; i < steps; ++i) density += texture(volume, vec3(uv, (float(i) + 0.5) / float(steps))).r;
    colour = vec4(vec3(density / float(steps)), 1.0);
}
"""
z, y, x = np.mgrid[0:32, 0:32, 0:32] / 31.0 - 0.5
ball = (1.0 - 2.0 * np.sqrt(x * x + y * y + z * z)).clip(0, 1).astype(np.float32)

ctx = moderngl.create_standalone_context(backend="egl")
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
program["steps"] = 48
ctx.texture3d((32, 32, 32), 1, ball.tobytes(), dtype="f4").use(0)
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
ctx.vertex_array(program, []).render(vertices=3)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

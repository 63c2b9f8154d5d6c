"""A ray-marched volume: a 3D texture of a soft ball, integrated along z for each pixel."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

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

window = rd.window(64, 64, "egl")
program = rb.Program("volume", VERTEX, FRAGMENT)
rd.uniforms(program)["steps"] = 48
volume = rd.Texture3D(ball)
rd.bind_texture(volume, 0)
target = rd.RenderTarget(64, 64, depth=False)
with target:
    program.Bind()
    rd.draw(rb.VertexArray(), count=3)
np.save(sys.argv[1], target.read())

"""10,000 particles placed by a compute shader in a storage buffer, then drawn from it as points."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

COMPUTE = """#version 430
layout(local_size_x = 80) in;
layout(std430, binding = 0) buffer Particles { vec2 positions[]; };
uniform float time;
void main() {
    uint i = gl_GlobalInvocationID.x;
    float a = float(i) * 0.0123;
    positions[i] = vec2(cos(a * 7.0 + time), sin(a * 5.0)) * (0.2 + 0.75 * fract(a));
}
"""
VERTEX = """#version 430
in vec2 in_pos;
void main() { gl_Position = vec4(in_pos, 0.0, 1.0); }
"""
FRAGMENT = """#version 430
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.1, 1.0); }
"""

window = rd.window(64, 64, "egl", gl_version=(4, 3))
particles = rd.Buffer(size=10_000 * 8)
particles.bind_base("storage", 0)
compute = rd.link_program(rb.Shader("move", rb.ShaderType.COMPUTE, COMPUTE))
rd.set_uniform(compute, "time", 0.5)
rd.dispatch(compute, 10_000 // 80)
rd.memory_barrier("vertex_attrib_array")
program = rb.Program("points", VERTEX, FRAGMENT)
points = rb.VertexArray()
rd.link_buffer(points, particles, program, [("in_pos", "f4", 2)])
target = rd.RenderTarget(64, 64, depth=False)
with target:
    program.Bind()
    rd.draw(points, rd.Primitive.POINTS)
np.save(sys.argv[1], target.read())

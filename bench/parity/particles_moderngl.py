"""10,000 particles placed by a compute shader in a storage buffer, then drawn from it as points."""

import sys

import moderngl
import numpy as np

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

ctx = moderngl.create_standalone_context(backend="egl", require=430)
particles = ctx.buffer(reserve=10_000 * 8)
particles.bind_to_storage_buffer(0)
compute = ctx.compute_shader(COMPUTE)
compute["time"] = 0.5
compute.run(10_000 // 80)
ctx.memory_barrier(moderngl.VERTEX_ATTRIB_ARRAY_BARRIER_BIT)
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
points = ctx.vertex_array(program, [(particles, "2f", "in_pos")])
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
points.render(moderngl.POINTS)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

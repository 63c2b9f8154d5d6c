"""A deferred G-buffer: albedo, normal and position written in one pass, lit in a full-screen pass."""

import sys

import moderngl
import numpy as np

GEOMETRY_VERTEX = """#version 430
in vec3 in_pos;
in vec3 in_norm;
out vec3 position;
out vec3 normal;
void main() {
    position = in_pos;
    normal = in_norm;
    gl_Position = vec4(in_pos.xy, -in_pos.z, 1.0);
}
"""
GEOMETRY_FRAGMENT = """#version 430
in vec3 position;
in vec3 normal;
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal_out;
layout(location = 2) out vec4 position_out;
void main() {
    albedo = vec4(fract(position * 3.0), 1.0);
    normal_out = vec4(normalize(normal), 0.0);
    position_out = vec4(position, 1.0);
}
"""
LIGHT_VERTEX = """#version 430
void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }
"""
LIGHT_FRAGMENT = """#version 430
layout(binding = 0) uniform sampler2D albedo;
layout(binding = 1) uniform sampler2D normal;
layout(binding = 2) uniform sampler2D position;
uniform vec3 light;
out vec4 colour;
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 to_light = normalize(light - texelFetch(position, pixel, 0).xyz);
    float diffuse = max(dot(texelFetch(normal, pixel, 0).xyz, to_light), 0.0);
    colour = vec4(texelFetch(albedo, pixel, 0).rgb * (0.2 + 0.8 * diffuse), 1.0);
}
"""
mesh = np.array(
    [
        [-0.9, -0.9, 0.2, 0, 0, 1],
        [0.5, -0.9, 0.2, 0, 0, 1],
        [0.5, 0.5, 0.2, 0, 0, 1],
        [-0.9, 0.5, 0.2, 0, 0, 1],
        [-0.2, -0.4, 0.6, 0.6, 0, 0.8],
        [0.9, -0.4, 0.1, 0.6, 0, 0.8],
        [0.9, 0.9, 0.1, 0.6, 0, 0.8],
        [-0.2, 0.9, 0.6, 0.6, 0, 0.8],
    ],
    np.float32,
)
indices = np.array([0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7], np.uint32)

ctx = moderngl.create_standalone_context(backend="egl")
ctx.enable(moderngl.DEPTH_TEST)
geometry = ctx.program(vertex_shader=GEOMETRY_VERTEX, fragment_shader=GEOMETRY_FRAGMENT)
lighting = ctx.program(vertex_shader=LIGHT_VERTEX, fragment_shader=LIGHT_FRAGMENT)
lighting["light"] = (0.0, 0.0, 2.0)
textures = [ctx.texture((64, 64), 4), ctx.texture((64, 64), 4, dtype="f2"), ctx.texture((64, 64), 4, dtype="f2")]
gbuffer = ctx.framebuffer(color_attachments=textures, depth_attachment=ctx.depth_renderbuffer((64, 64)))
gbuffer.use()
gbuffer.clear(0.0, 0.0, 0.0, 0.0)
ctx.vertex_array(geometry, [(ctx.buffer(mesh), "3f 3f", "in_pos", "in_norm")], ctx.buffer(indices)).render()
for unit, texture in enumerate(textures):
    texture.use(unit)
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
ctx.vertex_array(lighting, []).render(vertices=3)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

"""A deferred G-buffer: albedo, normal and position written in one pass, lit in a full-screen pass."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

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

window = rd.window(64, 64, "egl", gl_version=(4, 3))
rd.set_depth_test(True)
geometry = rb.Program("geometry", GEOMETRY_VERTEX, GEOMETRY_FRAGMENT)
lighting = rb.Program("lighting", LIGHT_VERTEX, LIGHT_FRAGMENT)
rd.set_uniform(lighting, "light", (0.0, 0.0, 2.0))
textures = [rd.Texture2D.empty(64, 64, name) for name in ("rgba8", "rgba16f", "rgba16f")]
with rd.RenderTarget.from_textures(colors=textures, depth=True):
    geometry.Bind()
    rd.draw(rd.vertex_array(geometry, [(mesh, "3f 3f", "in_pos", "in_norm")], indices))
for unit, texture in enumerate(textures):
    rd.bind_texture(texture, unit)
target = rd.RenderTarget(64, 64, depth=False)
with target:
    lighting.Bind()
    rd.draw(rb.VertexArray(), count=3)
np.save(sys.argv[1], target.read())

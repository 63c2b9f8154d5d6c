"""A shadow map: a depth-only pass from the light, then the scene lit through a sampler2DShadow."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

DEPTH_VERTEX = """#version 330
uniform mat4 light;
in vec3 in_pos;
void main() { gl_Position = light * vec4(in_pos, 1.0); }
"""
DEPTH_FRAGMENT = "#version 330\nvoid main() {}\n"
VERTEX = """#version 330
uniform mat4 camera;
uniform mat4 light;
in vec3 in_pos;
out vec3 light_pos;
void main() {
    gl_Position = camera * vec4(in_pos, 1.0);
    light_pos = (light * vec4(in_pos, 1.0)).xyz * 0.5 + 0.5;
}
"""
FRAGMENT = """#version 330
uniform sampler2DShadow shadow_map;
in vec3 light_pos;
out vec4 colour;
void main() { colour = vec4(vec3(0.3 + 0.7 * texture(shadow_map, light_pos - vec3(0.0, 0.0, 0.005))), 1.0); }
"""
quads = np.array(
    [
        [-1, -1, 0],
        [1, -1, 0],
        [1, 1, 0],
        [-1, 1, 0],
        [-0.3, -0.3, 0.5],
        [0.3, -0.3, 0.5],
        [0.3, 0.3, 0.5],
        [-0.3, 0.3, 0.5],
    ],
    np.float32,
)
indices = np.array([0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7], np.uint32)
light = np.array([[1, 0, 0.6, 0], [0, 1, 0.3, 0], [0, 0, -1, 0], [0, 0, 0, 1]], np.float32)
camera = np.diag([0.9, 0.9, -1.0, 1.0]).astype(np.float32)

window = rd.window(64, 64, "egl")
rd.set_depth_test(True)
depth_program = rb.Program("depth", DEPTH_VERTEX, DEPTH_FRAGMENT)
rd.set_uniform(depth_program, "light", light)
program = rb.Program("lit", VERTEX, FRAGMENT)
rd.set_uniform(program, "light", light)
rd.set_uniform(program, "camera", camera)
depth = rd.Texture2D.empty(64, 64, "depth24")
depth.compare = "lequal"
depth.min_filter = depth.mag_filter = "nearest"
with rd.RenderTarget.from_textures(colors=[], depth=depth):
    depth_program.Bind()
    rd.draw(rd.vertex_array(depth_program, [(quads, "3f", "in_pos")], indices))
target = rd.RenderTarget(64, 64)
with target:
    rd.bind_texture(depth, 0)
    program.Bind()
    rd.draw(rd.vertex_array(program, [(quads, "3f", "in_pos")], indices))
np.save(sys.argv[1], target.read())

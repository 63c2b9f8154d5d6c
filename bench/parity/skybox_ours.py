"""A cube-map skybox with a reflecting sphere in front of it, ray-traced per pixel in one full-screen pass."""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

VERTEX = """#version 330
out vec2 ndc;
void main() {
    ndc = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
"""
FRAGMENT = """#version 330
uniform samplerCube sky;
uniform mat3 camera;
in vec2 ndc;
out vec4 colour;
void main() {
    vec3 ray = normalize(camera * vec3(ndc, -1.5)), eye = camera * vec3(0.0, 0.0, 3.0);
    float b = dot(eye, ray), c = dot(eye, eye) - 1.0, h = b * b - c;
    if (h > 0.0) {
        vec3 normal = normalize(eye + ray * (-b - sqrt(h)));
        ray = reflect(ray, normal);
    }
    colour = texture(sky, ray);
}
"""
faces = np.zeros((6, 16, 16, 4), np.uint8)
faces[..., 3] = 255
for face, colour in enumerate(
    [(255, 64, 64), (64, 255, 64), (64, 64, 255), (255, 255, 64), (64, 255, 255), (255, 64, 255)]
):
    faces[face, ..., :3] = colour
    faces[face, ::4, :, :3] //= 2
angle = 0.4
camera = np.array([[np.cos(angle), 0, np.sin(angle)], [0, 1, 0], [-np.sin(angle), 0, np.cos(angle)]], np.float32)

window = rd.window(64, 64, "egl")
program = rb.Program("sky", VERTEX, FRAGMENT)
rd.uniforms(program)["camera"] = camera
sky = rd.TextureCube(faces)
rd.bind_texture(sky, 0)
target = rd.RenderTarget(64, 64, depth=False)
with target:
    program.Bind()
    rd.draw(rb.VertexArray(), count=3)
np.save(sys.argv[1], target.read())

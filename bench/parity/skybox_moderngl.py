"""A cube-map skybox with a reflecting sphere in front of it, ray-traced per pixel in one full-screen pass."""

import sys

import moderngl
import numpy as np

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

ctx = moderngl.create_standalone_context(backend="egl")
ctx.enable_direct(0x884F)  # GL_TEXTURE_CUBE_MAP_SEAMLESS
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
program["camera"].write(camera.T.tobytes())
ctx.texture_cube((16, 16), 4, faces.tobytes()).use(0)
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)])
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
ctx.vertex_array(program, []).render(vertices=3)
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

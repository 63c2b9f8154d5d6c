"""A shadow map: a depth-only pass from the light, then the scene lit through a sampler2DShadow."""

import sys

import moderngl
import numpy as np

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

ctx = moderngl.create_standalone_context(backend="egl")
ctx.enable(moderngl.DEPTH_TEST)
depth_program = ctx.program(vertex_shader=DEPTH_VERTEX, fragment_shader=DEPTH_FRAGMENT)
depth_program["light"].write(light.T.tobytes())
program = ctx.program(vertex_shader=VERTEX, fragment_shader=FRAGMENT)
program["light"].write(light.T.tobytes())
program["camera"].write(camera.T.tobytes())
vbo, ibo = ctx.buffer(quads), ctx.buffer(indices)
depth = ctx.depth_texture((64, 64))
depth.compare_func = "<="
depth.filter = (moderngl.NEAREST, moderngl.NEAREST)
shadow = ctx.framebuffer(depth_attachment=depth)
shadow.use()
shadow.clear()
ctx.vertex_array(depth_program, [(vbo, "3f", "in_pos")], ibo).render()
fbo = ctx.framebuffer(color_attachments=[ctx.texture((64, 64), 4)], depth_attachment=ctx.depth_renderbuffer((64, 64)))
fbo.use()
fbo.clear(0.0, 0.0, 0.0, 0.0)
depth.use(0)
ctx.vertex_array(program, [(vbo, "3f", "in_pos")], ibo).render()
np.save(sys.argv[1], np.frombuffer(fbo.read(components=4), np.uint8).reshape(64, 64, 4)[::-1])

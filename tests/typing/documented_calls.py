"""Calls the README and the docstrings show: `mypy --strict` must accept every line, and the script runs
as it stands (tests/test_stubs.py does both).
"""

import os
import sys
from pathlib import Path

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
import zentrova as zv

IMAGE = Path(__file__).resolve().parent.parent / "data" / "valid" / "rgb.png"
VERTEX_SOURCE = """
#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_transform;
uniform vec2 u_offset;
uniform vec3 u_light;
uniform vec4 u_tint;
uniform float u_time;
void main() { gl_Position = u_transform * vec4(a_position + u_light * u_time, 1.0) + vec4(u_offset, 0.0, 0.0) * u_tint; }
"""
FRAGMENT_SOURCE = """
#version 330 core
uniform sampler2D u_texture;
uniform int u_mode;
out vec4 color;
void main() { color = texture(u_texture, vec2(0.5)) * float(u_mode); }
"""

# Windows: from a config or a size; enumeration members and NumPy values where ints are taken.
config = rb.WindowConfig()
config.backend = rb.WindowBackend.TYPE_EGL
config.width, config.height = 64, 48
config.clear_color.x = 0.5  # a view into the config
window = rb.Window(config)
window = rb.Window(np.int64(64), 64, rb.WindowBackend.TYPE_EGL)
window.SetClearColor(zv.Vector4f(0.25, 0.5, 0.75, 1.0))
window.SetClearColor((0.25, 0.5, 0.75, 1.0))
window.SetClearColor(np.array([0.25, 0.5, 0.75, 1.0]))
red: float = window.clear_color.x

# Events into an InputManager: its methods fit the handlers, None unregisters, results are ignored.
input_state = rb.InputManager()
window.RegisterKeyboardCallback(lambda key, action, mods: input_state.CallbackKey(key, action))
window.RegisterMouseButtonCallback(input_state.CallbackMouseButton)
window.RegisterMouseMoveCallback(input_state.CallbackMouseMove)
window.RegisterScrollCallback(input_state.CallbackScroll)
window.RegisterResizeCallback(lambda width, height: width > height)
window.RegisterKeyboardCallback(None)
window.RegisterMouseButtonCallback(None)
window.RegisterMouseMoveCallback(None)
window.RegisterScrollCallback(None)
window.RegisterResizeCallback(None)
input_state.CallbackKey(rb.Keys.KEY_A, rb.KeyAction.PRESSED)
input_state.CallbackMouseButton(rb.Mouse.BUTTON_LEFT, rb.ButtonAction.BUTTON_PRESSED, 1.0, np.float32(2.0))
held: bool = input_state.IsKeyDown(rb.Keys.KEY_A) and input_state.IsMouseDown(rb.Mouse.BUTTON_LEFT)
assert held and input_state.IsKeyDown(65) and not input_state.IsKeyDown(np.int32(66))
cursor: zv.Vector2f = input_state.GetCursorPosition()

# Programs from sources; uniforms from array-likes, vectors, NumPy scalars and enumeration members.
window.Begin()
program = rb.Program("probe", VERTEX_SOURCE, FRAGMENT_SOURCE)
matrix = np.arange(16, dtype=np.float64).reshape(4, 4)
program.SetMat4("u_transform", matrix)
program.SetMat4("u_transform", matrix.T)
program.SetVec2("u_offset", [0.0, 1.0])
program.SetVec3("u_light", zv.Vector3f(1.0, 2.0, 3.0))
program.SetVec4("u_tint", zv.Vector4f(1.0, 1.0, 1.0, 1.0))
program.SetFloat("u_time", np.float32(0.5))
program.SetFloat("u_time", 1)
program.SetInt("u_mode", np.int64(2))
program.SetInt("u_texture", 0)
program.SetInt("u_not_in_the_shader", 1)  # ignored

# Buffers: the list form of a layout (a list built beforehand carries its element type).
layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
elements: list[list[str | rb.ElementType | bool]] = [["a_position", rb.ElementType.FLOAT_3, False]]
layout = rb.BufferLayout(elements)
layout.AddElement(rb.BufferElement("a_extra", rb.ElementType.INT_1, False))
first: rb.BufferElement = layout[0]
vertices = rb.VertexBuffer(layout, rb.BufferUsage.STATIC, [[0.0, 0.0, 0.0, 0.0], [1.0, 0.0, 0.0, 0.0]])
vertices.UpdateData(np.zeros(8))
vertices.Resize(buffer_size=64)
indices = rb.IndexBuffer(rb.BufferUsage.DYNAMIC, np.array([0, 1, -1]))
vertex_array = rb.VertexArray()
vertex_array.AddVertexBuffer(vertices, is_instanced=False)
vertex_array.SetIndexBuffer(indices)

# Images and textures: paths as str or bytes, pixels from any array-like.
data = rb.TextureData(str(IMAGE))
data = rb.TextureData(os.fsencode(IMAGE))
pixels = rb.TextureData(np.full((2, 2, 3), 300, np.uint16)).numpy()
assert pixels[0, 0, 0] == 44
texture = rb.Texture(data)
texture = rb.Texture(str(IMAGE))
texture.border_color = zv.Vector4f(1.0, 0.0, 0.0, 1.0)
texture.min_filter = rb.TextureFilter.NEAREST
texture.Bind()

# Caches: a missing name gives None, so a lookup is checked before use.
textures = rb.TextureManager()
loaded = textures.LoadTexture("image", str(IMAGE))
cached = textures["image"]
if cached is not None:
    cached.Bind()
for each in textures:
    each.Bind()
shaders = rb.ShaderManager()
shaders.LoadProgram("probe", VERTEX_SOURCE, FRAGMENT_SOURCE)
found = shaders.GetProgram("probe")
if found is not None:
    found.Bind()
by_index: rb.Program = shaders[0]
count: int = len(shaders) + shaders.GetNumPrograms()

# The camera record.
projection = rb.ProjectionData()
projection.fov = 60
camera = rb.Camera(zv.Vector3f(0.0, 0.0, 3.0), zv.Vector3f(), zv.Vector3f(0.0, 1.0, 0.0), projection)

# Vectors behave as sequences and arrays.
vector = zv.Vector3f(x=1.0, y=2.0, z=3.0)
vector[-1] = np.float32(4.0)
total: float = sum(vector) + vector[0]
as_array = np.asarray(vector)

# The draw step: GL constants by name, clear colours from arrays or sequences of numbers.
rd.clear(color=np.array([0.1, 0.2, 0.3, 1.0], np.float32))
rd.clear(color=(0.1, 0.2, 0.3, 1.0), depth=1.0, stencil=0)
rd.set_depth_test(True, func="lequal")
rd.set_blend(True, src="one", dst="one_minus_src_alpha", equation="add")
with rd.Query("samples_passed") as samples:
    pass
passed: int = samples.result
empty = rd.Texture2D.empty(4, 4, "rgba16f")
empty.min_filter = "nearest"

window.End()
print("documented calls ran", file=sys.stderr)

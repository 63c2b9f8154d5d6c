"""Calls the stubs must refuse: `mypy --strict` reports each line marked `# E: <error code>` with that code
and nothing else, and each of those statements also fails at run time (tests/test_stubs.py checks both,
running every marked statement on its own after the set-up above the marker line).
"""

import pathlib

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
import zentrova as zv

window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
config = rb.WindowConfig()
program = rb.Program("p", "#version 330 core\nvoid main() {}", "#version 330 core\nvoid main() {}")
input_state = rb.InputManager()
layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
vertex_array = rb.VertexArray()
texture = rb.Texture(rb.TextureData(np.zeros((2, 2, 3), np.uint8)))
textures = rb.TextureManager()
shaders = rb.ShaderManager()


def draw_with(texture: rb.Texture) -> None:
    texture.Bind()


# ---- wrong calls
rb.Window("a", 1)  # E: call-overload
rb.Window(64, 64, 2)  # E: call-overload
config.width = 1.5  # E: assignment
window.width = 32  # E: misc
window.Begin(1)  # E: call-arg
window.SetClearColor(None)  # E: arg-type
window.RegisterKeyboardCallback(42)  # E: arg-type
program.SetInt("u", "one")  # E: arg-type
program.SetInt("u", 1.5)  # E: arg-type
program.SetFloat("u", "0.5")  # E: arg-type
program.SetMat4(None, np.identity(4))  # E: arg-type
program.SetMat4("u_model", "identity")  # E: arg-type
program.SetVec4("u_tint", "red")  # E: arg-type
rd.Texture2D("image.png")  # E: arg-type
rd.set_blend(True, "one")  # E: call-arg
program.SetVec3("u", None)  # E: arg-type
rb.Shader("s", 0, "void main() {}")  # E: arg-type
input_state.IsKeyDown("a")  # E: arg-type
input_state.IsKeyDown(key=65)  # E: call-arg
rb.BufferLayout([("a_position", rb.ElementType.FLOAT_3, False)])  # E: list-item
rb.BufferLayout((["a_position", rb.ElementType.FLOAT_3, False],))  # E: call-overload
rb.BufferLayout([["a_position", 3, False]])  # E: list-item
rb.VertexBuffer(layout, rb.BufferUsage.STATIC)  # E: call-arg
vertex_array.AddVertexBuffer(None)  # E: arg-type
rb.TextureData(pathlib.Path("image.png"))  # E: call-overload
rb.Texture(None)  # E: call-overload
texture.border_color = (1.0, 0.0, 0.0, 1.0)  # E: assignment
texture.min_filter = 0  # E: assignment
textures["missing"].Bind()  # E: union-attr
shaders.GetProgram("missing").Bind()  # E: union-attr
draw_with(textures.GetTexture("missing"))  # E: arg-type
shaders.CacheProgram(None)  # E: arg-type
rb.Camera(zv.Vector3f(), zv.Vector3f(), (0.0, 1.0, 0.0), rb.ProjectionData())  # E: arg-type
zv.Vector3f(1.0, 2.0)  # E: call-overload
rd.Query("samples_pased")  # E: arg-type
rd.set_depth_test(True, func="lesser")  # E: arg-type
rd.memory_barrier("buffer_updates")  # E: arg-type
rd.set_blend(True, src="source_alpha")  # E: arg-type
rd.Texture2D.empty(4, 4, "rgba8f")  # E: arg-type
rd.clear(color="red")  # E: arg-type

"""Load an image file into a texture, show it on a full-window quad, and save what was drawn.

    python examples/texture_from_file.py photo.jpg        # PNG or JPEG
    python examples/texture_from_file.py                  # uses a generated test image

Runs headless. The result is read back from the window and written to out/texture_from_file.png.
"""

import os
import sys
from pathlib import Path

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd
from scene import checkerboard

VERTEX_SHADER = """
#version 330 core
in vec2 a_position;
out vec2 v_uv;
void main() {
    v_uv = vec2(a_position.x, -a_position.y) * 0.5 + 0.5;  // image rows run top to bottom
    gl_Position = vec4(a_position, 0.0, 1.0);
}
"""

FRAGMENT_SHADER = """
#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 color;
void main() { color = texture(u_image, v_uv); }
"""


def main(path: str | os.PathLike[str] | None = None) -> None:
    out = Path("out")
    out.mkdir(exist_ok=True)
    if path is None:
        path = out / "generated.png"
        rd.save_image(path, np.dstack([checkerboard(256), np.full((256, 256), 255, np.uint8)]))

    window = rb.Window(512, 512, rb.WindowBackend.TYPE_EGL)
    textures = rb.TextureManager()
    texture = textures.LoadTexture("image", str(path))
    data = texture.texture_data()
    print(f"loaded {path}: {data.width} x {data.height}, {data.channels} channels")
    print("first pixel:", data.numpy()[0, 0])  # a zero-copy view of the decoded pixels

    program = rb.Program("image", VERTEX_SHADER, FRAGMENT_SHADER)
    quad = rb.VertexArray()
    corners = np.array([[-1, -1], [1, -1], [1, 1], [-1, 1]], np.float32)
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_2, False]])
    quad.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, corners))
    quad.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    rd.link_attributes(quad, program)

    shown = textures["image"]
    if shown is None:
        raise RuntimeError(f"the texture manager holds no texture named 'image' after loading {path}")

    window.Begin()
    program.Bind()
    program.SetInt("u_image", 0)
    rd.bind_texture(shown, 0)
    rd.draw(quad)
    rd.save_image(out / "texture_from_file.png", rd.read_pixels(window))  # rows top to bottom
    window.End()
    print(f"wrote {out.resolve() / 'texture_from_file.png'}")


if __name__ == "__main__":
    main(*sys.argv[1:])

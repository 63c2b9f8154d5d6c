"""Ten thousand objects drawn by one call: per-object placement and colour live in a storage buffer, the draw
commands in a NumPy array, and rd.multi_draw_indirect issues them all at once. The frame is checked pixel by
pixel and written to a PNG.

    python examples/many_objects.py [out.png]

Needs an OpenGL 4.3 context (llvmpipe gives one): the window asks for it with gl_version_major/minor.
"""

import sys

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

GRID = 100  # GRID x GRID objects
CELL = 4  # pixels per cell; each object is a 2 x 2 pixel square in its cell
SIZE = GRID * CELL

VERTEX = """#version 430
in vec2 a_corner;
in int a_object;
struct Object { vec2 offset; vec2 unused; vec4 colour; };
layout(std430, binding = 0) readonly buffer Objects { Object objects[]; };
out vec4 v_colour;
void main() {
    Object o = objects[a_object];
    v_colour = o.colour;
    gl_Position = vec4(a_corner + o.offset, 0.0, 1.0);
}
"""
FRAGMENT = """#version 430
in vec4 v_colour;
out vec4 colour;
void main() { colour = v_colour; }
"""


def main(out_path: str = "many_objects.png") -> int:
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL
    config.width = config.height = SIZE
    config.gl_version_major, config.gl_version_minor = 4, 3
    window = rb.Window(config)
    window.Begin()

    program = rd.link_program(
        rb.Shader("objects.vertex", rb.ShaderType.VERTEX, VERTEX),
        rb.Shader("objects.fragment", rb.ShaderType.FRAGMENT, FRAGMENT),
    )
    # One square, shared by every object; the object's index comes per instance (base_instance picks it).
    side = 2 * 2 / SIZE
    square = np.array([[0, 0], [side, 0], [side, side], [0, side]], np.float32)
    vao = rb.VertexArray()
    vao.AddVertexBuffer(
        rb.VertexBuffer(rb.BufferLayout([["a_corner", rb.ElementType.FLOAT_2, False]]), rb.BufferUsage.STATIC, square)
    )
    vao.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    rd.link_attributes(vao, program)
    # The object indices as int32, read by the `int` input as integers (no float cast), one per instance.
    count = GRID * GRID
    ids = rd.Buffer(np.arange(count, dtype=np.int32))
    rd.link_buffer(vao, ids, program, [("a_object", "i4")], divisor=1)

    # The storage block's layout as GL reports it, as a NumPy structured dtype: the array's bytes are the block.
    objects = np.zeros(1, rd.block_dtype(program, "Objects", length=count))
    cells = np.stack(np.meshgrid(np.arange(GRID), np.arange(GRID), indexing="xy"), axis=-1).reshape(-1, 2)
    objects["objects"]["offset"][0] = cells * (2 * CELL / SIZE) - 1 + 2 / SIZE  # one pixel in from the corner
    rng = np.random.default_rng(1)
    colours = rng.integers(1, 256, (count, 3)) / 255
    objects["objects"]["colour"][0] = np.column_stack([colours, np.ones(count)])
    object_buffer = rd.Buffer(objects)  # kept: a dropped buffer is deleted, and its binding with it
    object_buffer.bind_base("storage", 0)

    commands = np.zeros(count, rd.DRAW_ELEMENTS_COMMAND)
    commands["count"] = 6
    commands["instance_count"] = 1
    commands["base_instance"] = np.arange(count)

    target = rd.RenderTarget(SIZE, SIZE)
    with target:
        program.Bind()
        rd.multi_draw_indirect(vao, rd.Primitive.TRIANGLES, commands)  # 10,000 objects, one call
    pixels = target.read()

    # Each object covers the 2 x 2 pixels one pixel in from its cell's lower-left corner, in its own colour.
    expected = np.zeros((SIZE, SIZE, 4), np.uint8)
    rgba = np.round(objects["objects"]["colour"][0] * 255).astype(np.uint8)
    for (x, y), colour in zip(cells, rgba):
        top = SIZE - (y * CELL + 1) - 2  # rows run top to bottom
        expected[top : top + 2, x * CELL + 1 : x * CELL + 3] = colour
    mismatched = int((pixels != expected).any(axis=2).sum())
    rd.save_image(out_path, pixels)
    print(f"{count:,} objects in one multi_draw_indirect call; {mismatched} pixels differ from the expected frame")
    print(f"wrote {out_path}")
    return 0 if mismatched == 0 else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

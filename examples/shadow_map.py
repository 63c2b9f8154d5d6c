"""A shadow map: depth from the light into a depth texture, then a lit pass that samples it with comparison.

    python examples/shadow_map.py [out-folder]      # writes shadow_map.png there (default: out)

A floor and a tile floating above it, seen from straight above. The light shines obliquely (from up and to
the left), so the tile's shadow falls beside it on the floor: the first pass renders the scene's depth as the
light sees it into RenderTarget(depth="texture"); the second samples that depth texture through a
sampler2DShadow (texture.compare = "lequal") to tell lit floor from shadowed floor. Runs headless.
"""

import sys
from pathlib import Path

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

SLANT = 0.5  # the light moves a point at height z by SLANT * z along x
BIAS = 0.002
TILE = (-0.25, -0.25, 0.25, 0.25, 0.5)  # x0, y0, x1, y1, height
FLOOR = (-1.0, -1.0, 1.0, 1.0, 0.0)
LIT, SHADOWED, TILE_COLOR = (0.8, 0.8, 0.7), (0.3, 0.3, 0.35), (0.9, 0.3, 0.2)

LIGHT_SPACE = f"""
vec3 light_space(vec3 p) {{ return vec3(p.x + {SLANT:f} * p.z, p.y, -p.z); }}
"""

DEPTH_VERTEX = (
    "#version 330 core\nin vec3 a_position;\n"
    + LIGHT_SPACE
    + "void main() { gl_Position = vec4(light_space(a_position), 1.0); }\n"
)
DEPTH_FRAGMENT = "#version 330 core\nvoid main() {}\n"

SCENE_VERTEX = """#version 330 core
in vec3 a_position;
out vec3 v_position;
void main() { v_position = a_position; gl_Position = vec4(a_position.xy, -a_position.z, 1.0); }
"""
SCENE_FRAGMENT = (
    "#version 330 core\nin vec3 v_position;\nuniform sampler2DShadow u_shadow;\nuniform vec3 u_color;\n"
    "uniform vec3 u_shadowed;\nout vec4 color;\n"
    + LIGHT_SPACE
    + f"""
void main() {{
    vec3 coordinate = light_space(v_position) * 0.5 + 0.5;
    float lit = texture(u_shadow, vec3(coordinate.xy, coordinate.z - {BIAS:f}));  // 1: nothing nearer the light
    color = vec4(mix(u_shadowed, u_color, lit), 1.0);
}}
"""
)


def rectangle(x0: float, y0: float, x1: float, y1: float, height: float) -> rb.VertexArray:
    vertices = np.array([[x0, y0, height], [x1, y0, height], [x1, y1, height], [x0, y1, height]], np.float32)
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    return array


def render(size: int = 256) -> tuple[rd.RenderTarget, rd.RenderTarget]:
    """The light's depth target and the shaded image (a uint8 RenderTarget), on the current context."""
    shapes = {"floor": rectangle(*FLOOR), "tile": rectangle(*TILE)}
    shadow = rd.RenderTarget(size, size, depth="texture")
    depth_only = rb.Program("depth", DEPTH_VERTEX, DEPTH_FRAGMENT)
    with shadow:
        rd.set_depth_test(True)
        rd.set_color_mask(False, False, False, False)
        depth_only.Bind()
        for array in shapes.values():
            rd.link_attributes(array, depth_only)
            rd.draw(array)
        rd.set_color_mask(True, True, True, True)
    shadow_map = shadow.depth_texture
    assert shadow_map is not None  # made with depth="texture"
    shadow_map.compare = "lequal"  # sampler2DShadow: 1 where the reference is not behind
    shadow_map.min_filter = shadow_map.mag_filter = "nearest"

    image = rd.RenderTarget(size, size)
    scene = rb.Program("scene", SCENE_VERTEX, SCENE_FRAGMENT)
    with image:
        scene.Bind()
        scene.SetInt("u_shadow", 0)
        rd.bind_texture(shadow_map, 0)
        for name, array in shapes.items():
            rd.link_attributes(array, scene)
            scene.SetVec3("u_color", np.array(LIT if name == "floor" else TILE_COLOR, np.float32))
            scene.SetVec3("u_shadowed", np.array(SHADOWED if name == "floor" else TILE_COLOR, np.float32))
            rd.draw(array)
        rd.set_depth_test(False)
    return shadow, image


def main(out: str = "out") -> None:
    folder = Path(out)
    folder.mkdir(parents=True, exist_ok=True)
    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    window.Begin()
    _, image = render()
    rd.save_image(folder / "shadow_map.png", image.read())
    print(f"wrote {(folder / 'shadow_map.png').resolve()}")


if __name__ == "__main__":
    main(*sys.argv[1:])

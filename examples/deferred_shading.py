"""Deferred shading: a G-buffer of three attachments, then one lighting pass over it.

    python examples/deferred_shading.py [out-folder]      # writes deferred_shading.png there (default: out)

The geometry pass writes albedo (rgba8), normals (rgba16f) and positions (rgba32f) of a floor and two raised
tiles in one draw per object, through layout(location = i) outputs; the lighting pass draws one full-screen
triangle that reads the three textures with texelFetch and sums four point lights. Runs headless.
"""

import sys
from pathlib import Path

import numpy as np

import renderer_bindings as rb
import renderer_draw as rd

# (x, y, height) of each light, and its colour.
LIGHTS = np.array([[-0.6, -0.6, 0.6], [0.6, -0.5, 0.5], [0.5, 0.6, 0.7], [-0.5, 0.5, 0.4]], np.float32)
LIGHT_COLORS = np.array([[1.0, 0.5, 0.3], [0.3, 0.6, 1.0], [0.5, 1.0, 0.4], [1.0, 1.0, 1.0]], np.float32) * 0.5
# Rectangles (x0, y0, x1, y1, height) and their albedo; the floor first.
OBJECTS = [
    ((-1.0, -1.0, 1.0, 1.0, 0.0), (0.8, 0.8, 0.8)),
    ((-0.5, -0.3, 0.0, 0.2, 0.3), (0.9, 0.3, 0.2)),
    ((0.2, 0.1, 0.6, 0.5, 0.15), (0.2, 0.5, 0.9)),
]

GEOMETRY_VERTEX = """#version 330 core
in vec3 a_position;
out vec3 v_position;
void main() {
    v_position = a_position;
    gl_Position = vec4(a_position.xy, -a_position.z, 1.0);  // seen from above: higher is nearer
}
"""
GEOMETRY_FRAGMENT = """#version 330 core
in vec3 v_position;
uniform vec3 u_albedo;
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out vec4 position;
void main() {
    albedo = vec4(u_albedo, 1.0);
    normal = vec4(0.0, 0.0, 1.0, 0.0);
    position = vec4(v_position, 1.0);
}
"""
LIGHTING_VERTEX = """#version 330 core
void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }
"""
LIGHTING_FRAGMENT = """#version 330 core
uniform sampler2D u_albedo;
uniform sampler2D u_normal;
uniform sampler2D u_position;
uniform vec3 u_lights[4];
uniform vec3 u_light_colors[4];
out vec4 color;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 albedo = texelFetch(u_albedo, texel, 0).rgb;
    vec3 normal = texelFetch(u_normal, texel, 0).xyz;
    vec3 position = texelFetch(u_position, texel, 0).xyz;
    vec3 light = vec3(0.1);  // ambient
    for (int i = 0; i < 4; ++i) {
        vec3 to_light = u_lights[i] - position;
        float falloff = 1.0 / (1.0 + dot(to_light, to_light));
        light += u_light_colors[i] * max(dot(normal, normalize(to_light)), 0.0) * falloff;
    }
    color = vec4(albedo * light, 1.0);
}
"""


def rectangle(x0: float, y0: float, x1: float, y1: float, height: float) -> rb.VertexArray:
    vertices = np.array([[x0, y0, height], [x1, y0, height], [x1, y1, height], [x0, y1, height]], np.float32)
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    return array


def render(size: int = 256) -> tuple[rd.RenderTarget, rd.RenderTarget]:
    """The G-buffer target and the lit image (a uint8 RenderTarget) of the scene, on the current context."""
    gbuffer = rd.RenderTarget(size, size, color_format=["rgba8", "rgba16f", "rgba32f"], depth=True)
    geometry = rb.Program("geometry", GEOMETRY_VERTEX, GEOMETRY_FRAGMENT)
    with gbuffer:
        rd.set_depth_test(True, func="less")
        geometry.Bind()
        for rect, albedo in OBJECTS:
            array = rectangle(*rect)
            rd.link_attributes(array, geometry)
            geometry.SetVec3("u_albedo", np.array(albedo, np.float32))
            rd.draw(array)
        rd.set_depth_test(False)

    lit = rd.RenderTarget(size, size, depth=False)
    lighting = rb.Program("lighting", LIGHTING_VERTEX, LIGHTING_FRAGMENT)
    with lit:
        lighting.Bind()
        for unit, name in enumerate(("u_albedo", "u_normal", "u_position")):
            lighting.SetInt(name, unit)
            rd.bind_texture(gbuffer.color_textures[unit], unit)
        for i in range(len(LIGHTS)):
            lighting.SetVec3(f"u_lights[{i}]", LIGHTS[i])
            lighting.SetVec3(f"u_light_colors[{i}]", LIGHT_COLORS[i])
        rd.draw(rb.VertexArray(), count=3)  # one full-screen triangle: no vertex buffer, gl_VertexID
    return gbuffer, lit


def main(out: str = "out") -> None:
    folder = Path(out)
    folder.mkdir(parents=True, exist_ok=True)
    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    window.Begin()
    _, lit = render()
    rd.save_image(folder / "deferred_shading.png", lit.read())
    print(f"wrote {(folder / 'deferred_shading.png').resolve()}")


if __name__ == "__main__":
    main(*sys.argv[1:])

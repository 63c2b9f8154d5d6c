"""Render targets that draw into textures the script made (RenderTarget.from_textures) and depth-only targets."""

import gc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX, quad

LAYER_GEOMETRY = """#version 330 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
uniform int u_layer;
void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Layer = u_layer;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
"""


@pytest.fixture
def context(gl):
    return gl


@pytest.fixture
def flat():
    return rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)


def draw_flat(program, color, array=None, z=0.0):
    array = array or quad(z=z)
    program.Bind()
    program.SetVec4("u_color", np.array(color, np.float32))
    rd.link_attributes(array, program)
    rd.draw(array)


def empty(kind, size=8, fmt="rgba8", levels=False):
    makers = {
        "2d": lambda: rd.Texture2D.empty(size, size, fmt, mipmaps=levels),
        "array": lambda: rd.TextureArray.empty(size, size, 3, fmt, mipmaps=levels),
        "cube": lambda: rd.TextureCube.empty(size, fmt, mipmaps=levels),
        "3d": lambda: rd.Texture3D.empty(size, size, 4, fmt, mipmaps=levels),
    }
    return makers[kind]()


# ---------------------------------------------------------------- drawing into texture images


@pytest.mark.parametrize(
    "kind, layer, other_layer",
    [("array", 2, 0), ("cube", 4, 1), ("3d", 3, 0)],
)
def test_a_target_draws_into_one_layer_face_or_slice(context, flat, kind, layer, other_layer):
    texture = empty(kind)
    texture.write(np.full((texture.depth, 8, 8, 4), 9, np.uint8))
    target = rd.RenderTarget.from_textures(colors=[(texture, layer)])
    assert (target.width, target.height, target.samples) == (8, 8, 0)
    with target:
        draw_flat(flat, (1, 0, 0, 1))
    pixels = texture.read()
    assert (pixels[layer] == [255, 0, 0, 255]).all()
    assert (pixels[other_layer] == 9).all()
    np.testing.assert_array_equal(target.read(), pixels[layer][::-1])  # read() gives rows from the top


@pytest.mark.parametrize(
    "make, options, drawn_of",
    [
        (lambda: rd.Texture2D.empty(16, 16, "rgba8", mipmaps=True), {"level": 2}, lambda level: level),
        (lambda: rd.TextureArray.empty(16, 16, 2, "rgba8", mipmaps=True), {"level": 2, "layer": 1}, lambda x: x[1]),
    ],
    ids=["Texture2D", "TextureArray layer"],
)
def test_a_target_draws_into_a_mip_level(context, flat, make, options, drawn_of):
    texture = make()
    target = rd.RenderTarget.from_textures(colors=[(texture, options)])
    assert (target.width, target.height) == (4, 4)
    with target:
        draw_flat(flat, (0, 1, 0, 1))
    assert (drawn_of(texture.read(2)) == [0, 255, 0, 255]).all()
    assert (texture.read(0) == 0).all()  # End() does not rebuild the levels over what was drawn


def test_a_layered_target_draws_where_gl_layer_points(context):
    program = rd.link_program(
        rb.Shader("v", rb.ShaderType.VERTEX, FLAT_VERTEX),
        rb.Shader("g", rb.ShaderType.GEOMETRY, LAYER_GEOMETRY),
        rb.Shader("f", rb.ShaderType.FRAGMENT, FLAT_FRAGMENT),
    )
    texture = rd.TextureArray.empty(8, 8, 3, "rgba8")
    depth = rd.TextureArray.empty(8, 8, 3, "depth32f")
    target = rd.RenderTarget.from_textures(colors=[texture], depth=depth)
    array = quad()
    with target:
        for layer, color in [(0, (1, 0, 0, 1)), (2, (0, 0, 1, 1))]:
            program.Bind()
            program.SetInt("u_layer", layer)
            program.SetVec4("u_color", np.array(color, np.float32))
            rd.link_attributes(array, program)
            rd.draw(array)
    pixels = texture.read()
    assert (pixels[0] == [255, 0, 0, 255]).all() and (pixels[1] == 0).all() and (pixels[2] == [0, 0, 255, 255]).all()
    for call in (target.read, target.read_depth, lambda: rd.blit(target, rd.RenderTarget(8, 8))):
        with pytest.raises(ValueError, match="layered .* reads no single image"):
            call()


def test_a_depth_texture_is_shared_between_targets(context, flat):
    depth = rd.Texture2D.empty(8, 8, "depth32f")
    first = rd.RenderTarget.from_textures(colors=[rd.Texture2D.empty(8, 8, "rgba8")], depth=depth)
    second = rd.RenderTarget.from_textures(colors=[rd.Texture2D.empty(8, 8, "r32f")], depth=depth)
    assert first.depth_texture is depth and second.depth_texture is depth
    with first:
        rd.set_depth_test(True)
        draw_flat(flat, (1, 1, 1, 1), z=-0.5)  # depth 0.25
        rd.set_depth_test(False)
    np.testing.assert_allclose(second.read_depth(), 0.25, atol=1e-6)
    np.testing.assert_allclose(depth.read(), 0.25, atol=1e-6)


def test_a_target_keeps_its_textures_alive(context, flat):
    color, depth = rd.Texture2D.empty(4, 4, "rgba8"), rd.Texture2D.empty(4, 4, "depth24")
    names = color.opengl_id, depth.opengl_id
    target = rd.RenderTarget.from_textures(colors=[(color, {"level": 0})], depth=depth)
    del color, depth
    gc.collect()
    with target:
        rd.set_depth_test(True)
        draw_flat(flat, (0, 0, 1, 1))
        rd.set_depth_test(False)
    kept_color, kept_depth = target.color_textures[0], target.depth_texture
    assert (kept_color.opengl_id, kept_depth.opengl_id) == names
    assert isinstance(kept_color, rd.Texture2D) and kept_color.format == "rgba8"
    assert (kept_color.read() == [0, 0, 255, 255]).all()
    np.testing.assert_allclose(kept_depth.read(), 0.5, atol=1e-6)


def test_color_texture_is_a_view_only_of_a_2d_level_0(context):
    plain = rd.RenderTarget.from_textures(colors=[rd.Texture2D.empty(4, 4, "rgba8")])
    assert isinstance(plain.color_texture, rb.Texture)
    face = rd.RenderTarget.from_textures(colors=[(rd.TextureCube.empty(4, "rgba8"), 0)])
    assert face.color_texture is None


def test_from_textures_repr_names_the_images(context):
    cube = rd.TextureCube.empty(4, "rgba16f")
    target = rd.RenderTarget.from_textures(colors=[rd.Texture2D.empty(4, 4, "rgba8"), (cube, 3)], depth=True)
    assert repr(target) == (
        "RenderTarget.from_textures(width=4, height=4, colors=[Texture2D 'rgba8', TextureCube face 3 'rgba16f'], "
        "depth=True)"
    )
    assert target.color_format == ["rgba8", "rgba16f"]


@pytest.mark.parametrize(
    "make, error, message",
    [
        (lambda: dict(colors=[empty("2d", 8), empty("2d", 4)]), ValueError, r"differ in size: colors\[0\].* 8 x 8"),
        (lambda: dict(colors=[empty("2d", 8)], depth=empty("2d", 4, "depth32f")), ValueError, "depth .* 4 x 4"),
        (lambda: dict(colors=[empty("2d", fmt="depth32f")]), ValueError, "'depth32f' is a depth format"),
        (lambda: dict(colors=[empty("2d")], depth=empty("2d")), ValueError, "'rgba8' is a colour format"),
        (lambda: dict(colors=[empty("2d", fmt="rgb32f")]), ValueError, "cannot render into 'rgb32f'"),
        (lambda: dict(colors=[(empty("cube"), 6)]), ValueError, "faces 0 .. 5, not 6"),
        (lambda: dict(colors=[(empty("array"), {"level": 1})]), ValueError, "mipmap levels 0 .. 0"),
        (lambda: dict(colors=[(empty("2d"), 0)]), ValueError, "takes no layer"),
        (lambda: dict(colors=[(empty("array"), -1)]), ValueError, "must not be negative"),
        (lambda: dict(colors=[(empty("array"), {"lod": 1})]), ValueError, "'layer' and 'level'"),
        (lambda: dict(colors=[(empty("array"), {1: 0})]), ValueError, "'layer' and 'level'"),
        (lambda: dict(colors=[(empty("array"), 1.5)]), TypeError, "takes an integer"),
        (lambda: dict(colors=[(empty("array"), True)]), TypeError, "takes an integer"),
        (lambda: dict(colors=["rgba8"]), TypeError, r"colors\[0\] takes a texture"),
        (lambda: dict(colors=empty("2d")), TypeError, "takes a list"),
        (lambda: dict(colors=[empty("array"), (empty("array"), 0)]), ValueError, "all layered .* or none"),
        (lambda: dict(colors=[empty("array")], depth=True), ValueError, "layered depth texture"),
        (lambda: dict(colors=[]), ValueError, "needs a colour texture or a depth texture"),
        (lambda: dict(colors=[empty("2d")], depth="texture"), ValueError, "depth texture itself"),
    ],
)
def test_attachments_that_cannot_work_are_refused_before_gl(context, make, error, message):
    with pytest.raises(error, match=message):
        rd.RenderTarget.from_textures(**make())


def test_one_image_attached_twice_is_refused(context):
    array = rd.TextureArray.empty(4, 4, 2, "rgba8")
    with pytest.raises(ValueError, match=r"colors\[0\] and colors\[1\] are the same image"):
        rd.RenderTarget.from_textures(colors=[(array, 1), (array, 1)])
    rd.RenderTarget.from_textures(colors=[(array, 0), (array, 1)])  # two layers of one texture are two images


def test_a_texture_of_a_closed_window_is_refused(context):
    code = """
import renderer_bindings as rb, renderer_draw as rd
window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
texture = rd.Texture2D.empty(4, 4, "rgba8")
other = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
other.Begin()
try:
    rd.RenderTarget.from_textures(colors=[texture])
except RuntimeError as error:
    print("RuntimeError:", error)
"""
    from conftest import run_python

    child = run_python(code)
    assert child.returncode == 0, child.stderr[-2000:]
    assert "belongs to another Window" in child.stdout


# ---------------------------------------------------------------- depth only


@pytest.mark.parametrize("depth", [True, "texture", "stencil", "depth32f_stencil8"])
def test_a_depth_only_target_keeps_depth(context, flat, depth):
    target = rd.RenderTarget(6, 4, color_format=[], depth=depth)
    assert target.color_format == [] and target.color_texture is None and target.color_textures == []
    with target:
        rd.set_depth_test(True)
        draw_flat(flat, (1, 1, 1, 1), quad(z=0.5, y0=0.0))  # the upper half at depth 0.75
        rd.set_depth_test(False)
    depth_image = target.read_depth()
    np.testing.assert_allclose(depth_image[:2], 0.75, atol=1e-6)
    np.testing.assert_allclose(depth_image[2:], 1.0)
    assert target._repr_png_().startswith(b"\x89PNG")


@pytest.mark.parametrize(
    "call",
    [
        lambda target, window: target.read(),
        lambda target, window: target.read_into(np.empty((4, 6, 4), np.uint8)),
        lambda target, window: rd.blit(target, window),
    ],
    ids=["read", "read_into", "blit to a window"],
)
def test_colour_reads_of_a_depth_only_target_are_refused(context, egl_window, call):
    target = rd.RenderTarget(6, 4, color_format=[], depth=True)
    with pytest.raises(ValueError, match="no colour attachment"):
        call(target, egl_window)


def test_depth_only_targets_blit_depth(context, flat):
    source = rd.RenderTarget(4, 4, samples=4, color_format=[], depth=True)
    destination = rd.RenderTarget(4, 4, color_format=[], depth=True)
    with source:
        rd.set_depth_test(True)
        draw_flat(flat, (1, 1, 1, 1), z=0.0)
        rd.set_depth_test(False)
    rd.blit(source, destination)
    np.testing.assert_allclose(destination.read_depth(), 0.5, atol=1e-6)

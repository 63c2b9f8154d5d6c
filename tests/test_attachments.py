"""Render targets with several colour attachments, depth textures, stencil, and blits."""

import textwrap

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import cap_address_space_code, env_where_allocations_may_fail, run_python
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX, quad

FULL_SCREEN = "#version 330 core\nvoid main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }\n"


@pytest.fixture
def context(gl):
    return gl


def flat(color, array):
    program = rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)
    program.Bind()
    program.SetVec4("u_color", np.array(color, np.float32))
    rd.link_attributes(array, program)
    rd.draw(array)


def test_three_attachments_are_written_in_one_draw(context):
    target = rd.RenderTarget(6, 4, color_format=["rgba8", "rgba16f", "r32ui"])
    assert target.color_format == ["rgba8", "rgba16f", "r32ui"] and len(target.color_textures) == 3
    fragment = """#version 330 core
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out uint id;
void main() {
    albedo = vec4(1.0, 0.5, 0.0, 1.0);
    normal = vec4(gl_FragCoord.xy, -2.5, 1000.0);
    id = uint(gl_FragCoord.x) * 100u + uint(gl_FragCoord.y) + 4000000000u;
}
"""
    program = rb.Program("gbuffer", FULL_SCREEN, fragment)
    with target:
        program.Bind()
        rd.draw(rb.VertexArray(), count=3)
    np.testing.assert_array_equal(target.read(), np.broadcast_to([255, 128, 0, 255], (4, 6, 4)))
    y, x = np.mgrid[3:-1:-1, 0:6]  # rows top to bottom
    normal = target.read(attachment=1)
    assert normal.dtype == np.float32
    np.testing.assert_array_equal(
        normal, np.stack([x + 0.5, y + 0.5, np.full(x.shape, -2.5), np.full(x.shape, 1000.0)], -1)
    )
    ids = np.empty((4, 6), np.uint32)
    target.read_into(ids, attachment=2)
    np.testing.assert_array_equal(ids, x * 100 + y + 4000000000)
    np.testing.assert_array_equal(target.color_textures[2].read()[::-1], ids)


def test_a_depth_texture_samples_what_read_depth_gives(context):
    target = rd.RenderTarget(8, 8, depth="texture")
    depth_texture = target.depth_texture
    assert depth_texture.format == "depth32f" and target.depth == "texture"
    with target:
        rd.set_depth_test(True)
        flat((1, 1, 1, 1), quad(z=0.25, x1=0.0))
        flat((1, 1, 1, 1), quad(z=-0.5, x0=0.0, y1=0.0))
        rd.set_depth_test(False)
    sampled = rd.RenderTarget(8, 8, color_format="r32f", depth=False)
    program = rb.Program(
        "depth", FULL_SCREEN,
        "#version 330 core\nuniform sampler2D u_depth;\nout float depth;\n"
        "void main() { depth = texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r; }\n",
    )  # fmt: skip
    with sampled:
        program.Bind()
        program.SetInt("u_depth", 1)
        rd.bind_texture(depth_texture, 1)
        rd.draw(rb.VertexArray(), count=3)
    expected = target.read_depth()
    np.testing.assert_array_equal(sampled.read(), expected)
    assert set(np.unique(expected)) == {np.float32(0.625), np.float32(0.25), np.float32(1.0)}


@pytest.mark.parametrize(
    "depth, samples", [("stencil", 0), ("depth32f_stencil8", 0), ("stencil", 4), ("depth32f_stencil8", 4)]
)
def test_a_stencil_mask_limits_a_second_draw(context, depth, samples):
    target = rd.RenderTarget(8, 8, samples=samples, depth=depth)
    with target:
        rd.set_color_mask(False, False, False, False)
        rd.set_stencil(True, func="always", ref=1, pass_="replace")
        flat((1, 1, 1, 1), quad(x1=0.0))  # marks the left half
        rd.set_color_mask(True, True, True, True)
        rd.set_stencil(True, func="equal", ref=1, pass_="keep")
        flat((1, 0, 0, 1), quad())
        rd.set_stencil(False)
    pixels = target.read()
    assert (pixels[:, :4] == [255, 0, 0, 255]).all() and (pixels[:, 4:] == 0).all()


@pytest.mark.parametrize(
    "depth, bits, component",
    [("stencil", 24, "GL_UNSIGNED_NORMALIZED"), ("depth32f_stencil8", 32, "GL_FLOAT")],
)
def test_depth_stencil_attachments_hold_the_format_asked_for(context, depth, bits, component):
    gl = context
    target = rd.RenderTarget(4, 4, depth=depth)
    assert target.depth == depth and f"depth={depth!r}" in repr(target)
    gl.glBindFramebuffer(gl.GL_FRAMEBUFFER, target.opengl_id)
    try:
        query = lambda point, name: gl.glGetFramebufferAttachmentParameteriv(gl.GL_FRAMEBUFFER, point, name)  # noqa: E731
        assert query(gl.GL_DEPTH_ATTACHMENT, gl.GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == bits
        assert query(gl.GL_DEPTH_ATTACHMENT, gl.GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == getattr(gl, component)
        assert query(gl.GL_STENCIL_ATTACHMENT, gl.GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8
    finally:
        gl.glBindFramebuffer(gl.GL_FRAMEBUFFER, 0)
    with target:
        rd.set_depth_test(True)
        flat((1, 1, 1, 1), quad(z=0.25))
        rd.set_depth_test(False)
    np.testing.assert_allclose(target.read_depth(), 0.625, atol=1e-6)  # (z + 1) / 2


def test_blit_of_a_multisampled_target_equals_its_resolved_read(context):
    source = rd.RenderTarget(16, 16, samples=4, color_format="rgba16f")
    with source:
        flat((0.2, 0.9, 0.4, 1.0), quad(x0=-0.8, y0=-0.9, x1=0.7, y1=0.3))
    destination = rd.RenderTarget(16, 16, color_format="rgba16f")
    rd.blit(source, destination)
    resolved = source.read()
    assert len(np.unique(resolved[..., 1])) > 2  # edges hold partial coverage
    np.testing.assert_array_equal(destination.read(), resolved)


def test_blit_scales_and_reaches_the_window(context, egl_window):
    source = rd.RenderTarget(2, 2, color_format="rgba8")
    with source:
        flat((1, 0, 0, 1), quad(y0=0.0))
    rd.blit(source, egl_window)
    window = rd.read_pixels(egl_window)
    assert (window[:32, :, 0] == 255).all() and (window[32:, :, 0] == 0).all()
    half = rd.RenderTarget(1, 1)
    rd.blit(source, half, filter="linear")
    np.testing.assert_allclose(half.read()[0, 0, 0], 128, atol=1)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: rd.blit(rd.RenderTarget(2, 2), rd.RenderTarget(2, 2, samples=2)), ValueError, "multisampled"),
        (lambda: rd.blit(rd.RenderTarget(2, 2, color_format="r32ui"), rd.RenderTarget(2, 2)), ValueError, "integer"),
        (
            lambda: rd.blit(rd.RenderTarget(2, 2), rd.RenderTarget(2, 2), filter="cubic"),
            ValueError,
            "unknown blit filter",
        ),
        (lambda: rd.blit(rd.RenderTarget(2, 2), "window"), TypeError, "into a RenderTarget or a Window"),
        (lambda: rd.RenderTarget(2, 2).read(attachment=1), ValueError, r"attachments 0 \.\. 0, not 1"),
        (lambda: rd.RenderTarget(2, 2, depth=False).read_depth(), RuntimeError, "no depth buffer"),
        (lambda: rd.RenderTarget(2, 2, color_format=["r8"] * 64), ValueError, "GL_MAX_COLOR_ATTACHMENTS"),
    ],
)
def test_bad_attachment_use_is_refused(context, call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("color_format, dtype, shape", [("r32f", np.float32, (3, 5)), ("rg8", np.uint8, (3, 5, 2)),
                                                        ("r32i", np.int32, (3, 5)), ("rgba16", np.uint16, (3, 5, 4))])  # fmt: skip
def test_single_and_two_channel_targets_read_their_own_type(context, color_format, dtype, shape):
    target = rd.RenderTarget(5, 3, color_format=color_format)
    target.clear_color = (3.0, 2.0, 1.0, 1.0) if "i" in color_format else (0.0, 0.0, 0.0, 0.0)
    with target:
        pass
    pixels = target.read()
    assert pixels.dtype == dtype and pixels.shape == shape
    out = np.empty(shape, dtype)
    target.read_into(out)
    np.testing.assert_array_equal(out, pixels)
    with pytest.raises(ValueError, match="read_into needs a writeable C-contiguous"):
        target.read_into(np.empty(shape, np.float64))


OUT_OF_MEMORY_TARGET_SCRIPT = """
    import renderer_bindings as rb
    import renderer_draw as rd
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    {cap}
    for side, samples, color_format in ((8192, 0, "rgba32f"), (2048, 4, "rgba16f")):
        try:
            rd.RenderTarget(side, side, samples=samples, color_format=color_format)
            print("made")
        except MemoryError as error:
            print(str(error).split(" could not")[0])
    print(rd.RenderTarget(4, 4, samples=4).read().shape)
    """


def test_targets_that_do_not_fit_raise_memory_error_naming_the_size(egl_window):
    cap = textwrap.indent(cap_address_space_code(128 << 20), " " * 4).strip()
    result = run_python(OUT_OF_MEMORY_TARGET_SCRIPT.format(cap=cap), env=env_where_allocations_may_fail())
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.splitlines() == [
        "Texture2D of 8192 x 8192 x 1 rgba32f pixels (1073741824 bytes)",
        "RenderTarget attachment of 2048 x 2048 rgba16f pixels with 4 samples (134217728 bytes)",
        "(4, 4, 4)",
    ]


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.uint32])
def test_index_buffers_keep_their_index_type_and_draw(context, dtype):
    vertices = np.array([[-1, -1, 0], [0, -1, 0], [0, 1, 0], [-1, 1, 0], [1, -1, 0], [1, 1, 0]], np.float32)
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    indices = rd.IndexBuffer(np.array([0, 2, 3, 1, 4, 5, 1, 5, 2], dtype))  # the left half, then the right
    assert isinstance(indices, rb.IndexBuffer) and indices.dtype == dtype and indices.count == 9
    array.SetIndexBuffer(indices)
    target = rd.RenderTarget(4, 4)
    program = rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)
    rd.link_attributes(array, program)
    with target:
        program.Bind()
        program.SetVec4("u_color", np.ones(4, np.float32))
        rd.draw(array, first=3)  # the offset counts in indices of the buffer's own size
        pixels = target.read()
        array.SetIndexBuffer(rd.IndexBuffer(np.array([0, 1, 9], dtype)))
        with pytest.raises(ValueError, match="holds index 9, but the vertex buffers hold 6 vertices"):
            rd.draw(array)
    assert (pixels[:, 2:] == 255).all() and (pixels[:, :2] == 0).all()


@pytest.mark.parametrize(
    "indices, message",
    [
        (np.array([0, 1], np.int32), "uint8, uint16 or uint32"),
        (np.array([0, 1], np.uint64), "uint8, uint16 or uint32"),
        (np.array([0, 1], ">u2"), "native byte order"),
        (np.zeros((2, 3), np.uint16), "1-dimensional"),
    ],
)
def test_index_buffers_refuse_other_types(context, indices, message):
    with pytest.raises(ValueError, match=message):
        rd.IndexBuffer(indices)


def test_pictures_are_read_on_the_targets_own_context(egl_window):
    egl_window.Begin()
    target = rd.RenderTarget(4, 4, color_format="r32f", depth=False)
    target.clear_color = (2.0, 0.0, 0.0, 0.0)
    with target:
        pass
    other = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)  # now current
    png = target._repr_png_()
    assert png is not None and png.startswith(b"\x89PNG")
    assert rd.read_pixels(other).shape == (8, 8, 4)  # the other window's context is still the current one
    with pytest.raises(RuntimeError, match="belongs to another Window's OpenGL context"):
        target.read()
    del other
    egl_window.Begin()

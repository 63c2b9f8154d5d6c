"""renderer_draw's offscreen targets and readback."""

import gc
import tracemalloc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import cap_address_space_code, env_where_allocations_may_fail, run_python
from draw_helpers import FLAT_FRAGMENT as FRAGMENT
from draw_helpers import FLAT_VERTEX as VERTEX
from draw_helpers import quad
from renderer_draw._display import texture_png


@pytest.fixture
def context(egl_window):
    egl_window.Begin()
    return egl_window


def fill(target, color, *arrays):
    program = rb.Program("flat", VERTEX, FRAGMENT)
    with target:
        rd.set_depth_test(True)
        program.Bind()
        program.SetVec4("u_color", np.array(color, np.float32))
        for array in arrays:
            rd.link_attributes(array, program)
            rd.draw(array)
        rd.set_depth_test(False)


# ---------------------------------------------------------------- reading


def test_rows_run_top_to_bottom(context):
    target = rd.RenderTarget(8, 6)
    fill(target, (1, 0, 0, 1), quad(y0=0.0))  # the upper half
    pixels = target.read()
    assert pixels.shape == (6, 8, 4) and pixels.dtype == np.uint8
    assert (pixels[:3, :, 0] == 255).all() and (pixels[3:, :, 0] == 0).all()


@pytest.mark.parametrize("samples", [0, 4])
def test_read_into_fills_the_callers_array_in_place(context, samples):
    target = rd.RenderTarget(16, 8, samples=samples)
    fill(target, (0, 1, 0, 1), quad(x0=0.0))  # the right half
    out = np.full((8, 16, 4), 7, np.uint8)
    address = out.ctypes.data
    assert target.read_into(out) is None
    assert out.ctypes.data == address
    np.testing.assert_array_equal(out, target.read())
    assert (out[:, 8:, 1] == 255).all() and (out[:, :8, 1] == 0).all()


@pytest.mark.parametrize("color_format", ["rgba8", "r32f", "rgba16f"])
def test_read_into_a_row_reversed_view_fills_the_rows_gl_order_puts_in_memory(context, color_format):
    target = rd.RenderTarget(8, 6, color_format=color_format)
    fill(target, (1, 0.5, 0.25, 1), quad(y0=0.0))  # the upper half
    expected = target.read()
    memory = np.full(expected.shape, 7, expected.dtype)
    target.read_into(memory[::-1])
    np.testing.assert_array_equal(memory[::-1], expected)
    np.testing.assert_array_equal(memory, expected[::-1])  # bottom row first, as GL numbers them


def test_read_into_allocates_nothing(context):
    target = rd.RenderTarget(64, 64)
    out = np.empty((64, 64, 4), np.uint8)
    for _ in range(3):
        target.read_into(out)
    gc.collect()
    tracemalloc.start()
    try:
        before = tracemalloc.take_snapshot()
        for _ in range(50):
            target.read_into(out)
        after = tracemalloc.take_snapshot()
    finally:
        tracemalloc.stop()
    grown = sum(stat.size_diff for stat in after.compare_to(before, "filename") if stat.size_diff > 0)
    assert grown < 1024, grown  # the snapshots' own bookkeeping, not 50 × 16 KiB


@pytest.mark.parametrize("color_format", ["rgba16f", "rgba32f"])
def test_float_targets_keep_values_outside_0_to_1(context, color_format):
    target = rd.RenderTarget(4, 4, samples=2, color_format=color_format)
    color = (2.5, -0.75, 0.125, 8.0)
    fill(target, color, quad())
    pixels = target.read()
    assert pixels.dtype == np.float32 and pixels.shape == (4, 4, 4)
    np.testing.assert_array_equal(pixels, np.broadcast_to(np.array(color, np.float32), (4, 4, 4)))
    out = np.zeros((4, 4, 4), np.float32)
    target.read_into(out)
    np.testing.assert_array_equal(out, pixels)
    assert target.color_format == color_format


@pytest.mark.parametrize("samples", [0, 4])
def test_read_depth_gives_the_depth_written(context, samples):
    target = rd.RenderTarget(8, 8, samples=samples)
    fill(target, (1, 1, 1, 1), quad(z=0.25, x1=0.0), quad(z=-0.5, x0=0.0))
    depth = target.read_depth()
    assert depth.shape == (8, 8) and depth.dtype == np.float32
    # Window depth is (z + 1) / 2 with the default depth range.
    np.testing.assert_allclose(depth[:, :4], 0.625, atol=1e-6)
    np.testing.assert_allclose(depth[:, 4:], 0.25, atol=1e-6)
    without = rd.RenderTarget(2, 2, depth=False)
    with pytest.raises(RuntimeError, match="has no depth buffer"):
        without.read_depth()


def read_only(array):
    array.flags.writeable = False
    return array


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda: np.zeros((8, 8, 4), np.float32), "a float32 array of shape \\(8, 8, 4\\)"),
        (lambda: np.zeros((8, 8, 3), np.uint8), "a uint8 array of shape \\(8, 8, 3\\)"),
        (lambda: np.zeros((8, 9, 4), np.uint8), "shape \\(8, 9, 4\\)"),
        (lambda: np.zeros((8, 8, 4), np.uint8, order="F"), "not C-contiguous"),
        (lambda: np.zeros((8, 16, 4), np.uint8)[:, ::2], "not C-contiguous"),
        (lambda: np.zeros((16, 8, 4), np.uint8)[::-2], "not C-contiguous"),
        (lambda: np.zeros((8, 8, 4), np.uint8)[::-1, ::-1], "not C-contiguous"),
        (lambda: read_only(np.zeros((8, 8, 4), np.uint8))[::-1], "read-only"),
        (lambda: np.zeros((8, 8, 4), np.uint8).view(">u1").astype(">u2"), "a >u2 array"),
        (lambda: np.broadcast_to(np.zeros(4, np.uint8), (8, 8, 4)), "read-only"),
        (lambda: read_only(np.zeros((8, 8, 4), np.uint8)), "shape \\(8, 8, 4\\), read-only"),
        (lambda: [[0] * 4] * 64, "a list"),
        (lambda: None, "a NoneType"),
    ],
)
def test_read_into_refuses_anything_but_its_own_shape_and_dtype(context, make, message):
    target = rd.RenderTarget(8, 8)
    fill(target, (1, 0, 0, 1), quad())
    out = make()
    before = np.array(out, copy=True) if out is not None else None
    with pytest.raises(
        ValueError,
        match="needs a writeable C-contiguous uint8 array of shape \\(8, 8, 4\\) or its rows reversed "
        "\\(a\\[::-1\\]\\), got .*" + message,
    ):
        target.read_into(out)
    if before is not None:
        np.testing.assert_array_equal(np.asarray(out), before)


def test_read_pixels_gives_the_window_top_to_bottom(egl_window):
    egl_window.Begin()
    egl_window.SetClearColor(np.array([0, 0, 1, 1], np.float32))
    egl_window.Begin()
    program = rb.Program("flat", VERTEX, FRAGMENT)
    array = quad(y0=0.0)
    rd.link_attributes(array, program)
    program.Bind()
    program.SetVec4("u_color", np.array([1, 0, 0, 1], np.float32))
    rd.draw(array)
    pixels = rd.read_pixels(egl_window)
    egl_window.SetClearColor(np.array([0, 0, 0, 1], np.float32))
    assert pixels.shape == (egl_window.height, egl_window.width, 4)
    half = egl_window.height // 2
    assert (pixels[:half, :, 0] == 255).all() and (pixels[half:, :, 2] == 255).all()


def test_read_pixels_refuses_a_window_whose_context_is_not_current(egl_window):
    other = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)  # current now
    with pytest.raises(RuntimeError, match="read_pixels: the window's OpenGL context is not current"):
        rd.read_pixels(egl_window)
    assert rd.read_pixels(other).shape == (8, 8, 4)
    del other
    egl_window.Begin()


# ---------------------------------------------------------------- making targets


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (dict(width=0, height=4), ValueError, "each side must be 1 .. "),
        (dict(width=4, height=-1), ValueError, "each side must be 1 .. "),
        (dict(width=4, height=1 << 20), ValueError, "GL_MAX_RENDERBUFFER_SIZE"),
        (dict(width=4, height=4, samples=-1), ValueError, "GL_MAX_SAMPLES"),
        (dict(width=4, height=4, samples=1 << 10), ValueError, "GL_MAX_SAMPLES"),
        (dict(width=4, height=4, color_format="rgb9"), ValueError, "unknown pixel format 'rgb9': use one of r8, "),
        (dict(width=4, height=4, color_format="depth24"), ValueError, "is a depth format"),
        (dict(width=4, height=4, color_format=[], depth=False), ValueError, "at least one colour format or depth"),
        (dict(width=4, height=4, color_format=8), TypeError, "takes a format name or a list of them"),
        (
            dict(width=4, height=4, depth="yes"),
            ValueError,
            "depth takes True, False, 'texture', 'stencil' or 'depth32f_stencil8'",
        ),
    ],
)
def test_targets_outside_the_limits_are_refused(context, arguments, error, message):
    with pytest.raises(error, match=message):
        rd.RenderTarget(**arguments)


def test_largest_allowed_side_is_accepted(gl):
    largest = min(gl.glGetIntegerv(gl.GL_MAX_RENDERBUFFER_SIZE), gl.glGetIntegerv(gl.GL_MAX_TEXTURE_SIZE))
    target = rd.RenderTarget(largest, 1)
    assert target.read().shape == (1, largest, 4)
    with pytest.raises(ValueError, match=f"each side must be 1 .. {largest}"):
        rd.RenderTarget(largest + 1, 1)


def test_end_restores_the_previous_framebuffer_and_viewport(gl):
    outer, inner = rd.RenderTarget(16, 16), rd.RenderTarget(4, 4, samples=2)
    window_viewport = list(gl.glGetIntegerv(gl.GL_VIEWPORT))
    outer.Begin()
    assert list(gl.glGetIntegerv(gl.GL_VIEWPORT)) == [0, 0, 16, 16]
    with inner:
        assert list(gl.glGetIntegerv(gl.GL_VIEWPORT)) == [0, 0, 4, 4]
        assert inner.active
    assert gl.glGetIntegerv(gl.GL_DRAW_FRAMEBUFFER_BINDING) == outer.opengl_id
    assert list(gl.glGetIntegerv(gl.GL_VIEWPORT)) == [0, 0, 16, 16]
    outer.End()
    assert gl.glGetIntegerv(gl.GL_DRAW_FRAMEBUFFER_BINDING) == 0
    assert list(gl.glGetIntegerv(gl.GL_VIEWPORT)) == window_viewport
    with pytest.raises(RuntimeError, match="without Begin"):
        outer.End()


def test_begin_clears_whatever_scissor_and_masks_were_left(gl):
    target = rd.RenderTarget(8, 8)
    fill(target, (1, 1, 1, 1), quad())
    rd.set_scissor(True, 0, 0, 1, 1)
    gl.glColorMask(gl.GL_FALSE, gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE)
    target.clear_color = [0.0, 0.0, 0.0, 0.0]
    with target:
        pass
    assert (target.read() == 0).all()
    assert gl.glIsEnabled(gl.GL_SCISSOR_TEST) and list(gl.glGetBooleanv(gl.GL_COLOR_WRITEMASK)) == [0, 1, 1, 1]
    gl.glColorMask(gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE)
    rd.set_scissor(False)


PACK_INVERT_MESA = 0x8758


@pytest.fixture
def foreign_pixel_state(gl):
    """A small pixel-unpack buffer bound and row inversion on, as other GL code may leave them; put back after."""
    has_invert = any(
        gl.glGetStringi(gl.GL_EXTENSIONS, i) == b"GL_MESA_pack_invert"
        for i in range(gl.glGetIntegerv(gl.GL_NUM_EXTENSIONS))
    )
    unpack = gl.glGenBuffers(1)
    gl.glBindBuffer(gl.GL_PIXEL_UNPACK_BUFFER, unpack)
    gl.glBufferData(gl.GL_PIXEL_UNPACK_BUFFER, 16, np.full(16, 0xAB, np.uint8), gl.GL_STREAM_DRAW)
    if has_invert:
        gl.glPixelStorei(PACK_INVERT_MESA, 1)
    yield unpack, has_invert
    gl.glBindBuffer(gl.GL_PIXEL_UNPACK_BUFFER, 0)
    gl.glDeleteBuffers(1, [unpack])
    if has_invert:
        gl.glPixelStorei(PACK_INVERT_MESA, 0)


@pytest.mark.parametrize("samples, color_format", [(0, "rgba8"), (4, "rgba8"), (0, "rgba32f"), (2, "rgba16f")])
def test_targets_are_made_and_read_whatever_pixel_state_others_left(gl, foreign_pixel_state, samples, color_format):
    unpack, has_invert = foreign_pixel_state
    target = rd.RenderTarget(64, 48, samples=samples, color_format=color_format)
    fill(target, (1, 0, 0, 1), quad(y0=0.0))  # the upper half
    pixels = target.read()
    top = 255 if color_format == "rgba8" else 1.0
    assert (pixels[:24, :, 0] == top).all() and (pixels[24:, :, 0] == 0).all()
    assert gl.glGetIntegerv(gl.GL_PIXEL_UNPACK_BUFFER_BINDING) == unpack
    if has_invert:
        assert gl.glGetIntegerv(PACK_INVERT_MESA) == 1


def test_window_readback_keeps_the_callers_row_inversion(gl, foreign_pixel_state, egl_window):
    _, has_invert = foreign_pixel_state
    rd.read_pixels(egl_window)
    if has_invert:
        assert gl.glGetIntegerv(PACK_INVERT_MESA) == 1


@pytest.mark.parametrize("samples", [0, 4])
def test_a_target_too_large_for_memory_raises_memory_error_under_gl_debug(egl_window, samples):
    code = (
        "import renderer_bindings as rb\nimport renderer_draw as rd\n"
        "window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)\n"
        + cap_address_space_code(256 << 20)
        + f"""
try:
    rd.RenderTarget(8192, 8192, samples={samples}, color_format="rgba32f")
    print("made")
except MemoryError as error:
    print("MemoryError:", error)
print(rd.RenderTarget(4, 4).read().shape)
"""
    )
    child = run_python(code, env={**env_where_allocations_may_fail(), "RENDERER_GL_DEBUG": "1"})
    assert child.returncode == 0, child.stderr[-2000:]
    lines = child.stdout.splitlines()
    assert lines[0].startswith("MemoryError:") and "8192 x 8192" in lines[0] and "bytes" in lines[0], lines
    assert lines[1] == "(4, 4, 4)"


def test_color_texture_is_a_texture_of_the_resolved_image(context):
    source = rd.RenderTarget(4, 4, samples=4)
    fill(source, (0.0, 0.5, 1.0, 1.0), quad())
    texture = source.color_texture
    assert isinstance(texture, rb.Texture) and source.color_texture is texture
    assert rd.texture_id(texture) != 0
    manager = rb.TextureManager()
    manager.CacheTexture("frame", texture)
    assert manager["frame"] is texture

    program = rb.Program(
        "copy", VERTEX.replace("void main() {", "out vec2 v_uv;\nvoid main() { v_uv = a_position.xy * 0.5 + 0.5;"),
        "#version 330 core\nin vec2 v_uv;\nuniform sampler2D u_image;\nout vec4 color;\n"
        "void main() { color = texture(u_image, v_uv); }\n",
    )  # fmt: skip
    destination = rd.RenderTarget(8, 8)
    array = quad()
    rd.link_attributes(array, program)
    with destination:
        program.Bind()
        program.SetInt("u_image", 2)
        rd.bind_texture(texture, 2)
        rd.draw(array)
    assert (np.abs(destination.read().astype(int) - [0, 128, 255, 255]) <= 1).all()


def test_repr_png_shows_the_last_frame(context, tmp_path):
    target = rd.RenderTarget(6, 4)
    fill(target, (1, 0, 0, 1), quad(y0=0.0))
    path = tmp_path / "frame.png"
    path.write_bytes(target._repr_png_())
    np.testing.assert_array_equal(rb.TextureData(str(path)).numpy(), target.read()[..., :3])  # opaque
    floats = rd.RenderTarget(2, 2, color_format="rgba32f")
    fill(floats, (4.0, 0.5, -1.0, 0.0), quad())
    path.write_bytes(floats._repr_png_())
    np.testing.assert_array_equal(rb.TextureData(str(path)).numpy()[0, 0], [255, 128, 0])


@pytest.mark.parametrize(
    "color_format, clear, alpha",
    [("rgba8", (0.2, 0.4, 0.6, 0.5), 128), ("rgba32f", (0.2, 0.4, 0.6, 0.25), 64), ("rgba16f", (1, 1, 1, 0), 0)],
)
def test_show_alpha_keeps_the_alpha_channel_in_the_picture(context, tmp_path, color_format, clear, alpha):
    target = rd.RenderTarget(3, 2, color_format=color_format, depth=False)
    target.clear_color = clear
    with target:
        pass
    path = tmp_path / "frame.png"
    assert target.show_alpha is False
    path.write_bytes(target._repr_png_())
    opaque = rb.TextureData(str(path)).numpy()
    target.show_alpha = True
    path.write_bytes(target._repr_png_())
    with_alpha = rb.TextureData(str(path)).numpy()
    assert opaque.shape == (2, 3, 3) and with_alpha.shape == (2, 3, 4)
    np.testing.assert_array_equal(with_alpha[..., :3], opaque)
    assert (with_alpha[..., 3] == alpha).all()
    single = rd.RenderTarget(3, 2, color_format="r32f", depth=False)
    single.show_alpha = True  # no alpha to show: the colour-mapped picture as before
    path.write_bytes(single._repr_png_())
    assert rb.TextureData(str(path)).numpy().shape == (2, 3, 3)


def test_target_repr_and_properties(context):
    target = rd.RenderTarget(5, 3, samples=2, color_format="rgba16f", depth=False)
    assert repr(target) == "RenderTarget(width=5, height=3, samples=2, color_format='rgba16f', depth=False)"
    assert (target.width, target.height, target.samples, target.depth, target.active) == (5, 3, 2, False, False)
    target.clear_color = [0.25, 0.5, 0.75, 1.0]
    assert list(target.clear_color) == [0.25, 0.5, 0.75, 1.0]


def test_window_begin_clears_every_pixel_whatever_scissor_and_masks_were_left(gl, egl_window):
    saved = np.array(egl_window.clear_color, np.float32)
    rd.set_scissor(True, 0, 0, 4, 4)
    gl.glColorMask(gl.GL_FALSE, gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE)
    gl.glDepthMask(gl.GL_FALSE)
    gl.glEnable(gl.GL_RASTERIZER_DISCARD)
    try:
        egl_window.SetClearColor(np.array([0.2, 0.4, 0.6, 1.0], np.float32))
        egl_window.Begin()
        pixels = rd.read_pixels(egl_window)
        assert (np.abs(pixels.astype(int) - [51, 102, 153, 255]) <= 1).all()
        assert gl.glIsEnabled(gl.GL_SCISSOR_TEST) and list(gl.glGetIntegerv(gl.GL_SCISSOR_BOX)) == [0, 0, 4, 4]
        assert list(gl.glGetBooleanv(gl.GL_COLOR_WRITEMASK)) == [0, 1, 1, 1]
        assert not gl.glGetBooleanv(gl.GL_DEPTH_WRITEMASK) and gl.glIsEnabled(gl.GL_RASTERIZER_DISCARD)
    finally:
        gl.glDisable(gl.GL_RASTERIZER_DISCARD)
        gl.glColorMask(gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE)
        gl.glDepthMask(gl.GL_TRUE)
        rd.set_scissor(False)
        egl_window.SetClearColor(saved)


# ---------------------------------------------------------------- region reads

COORD_FRAGMENT = """#version 330 core
out vec4 color;
void main() { color = vec4(gl_FragCoord.x / 64.0, gl_FragCoord.y / 64.0, 0.25, 1.0); }
"""


def fill_with_coordinates(target):
    """Every pixel a colour of its own (x, y), and depth rising from left to right."""
    program = rb.Program("coord", VERTEX, COORD_FRAGMENT)
    array = quad()
    rd.link_attributes(array, program)
    with target:
        program.Bind()
        rd.draw(array)


@pytest.mark.parametrize("samples, color_format", [(0, "rgba8"), (4, "rgba8"), (0, "rgba32f"), (2, "rg16f")])
@pytest.mark.parametrize("rect", [(0, 0, 12, 10), (3, 1, 4, 2), (11, 9, 1, 1), (0, 7, 12, 3), (5, 5, 0, 3)])
def test_a_region_read_is_that_slice_of_the_whole_read(context, samples, color_format, rect):
    target = rd.RenderTarget(12, 10, samples=samples, color_format=color_format)
    fill_with_coordinates(target)
    x, y, w, h = rect
    expected = target.read()[y : y + h, x : x + w]
    assert expected.size == 0 or len(np.unique(expected[..., 0])) == min(w, 12)  # the columns differ
    np.testing.assert_array_equal(target.read(rect=rect), expected)
    out = np.full(expected.shape, 7, expected.dtype)
    target.read_into(out, rect=list(rect))
    np.testing.assert_array_equal(out, expected)
    reversed_memory = np.full(expected.shape, 7, expected.dtype)
    target.read_into(reversed_memory[::-1], 0, rect=rect)
    np.testing.assert_array_equal(reversed_memory[::-1], expected)


def test_a_region_of_depth_is_that_slice_of_the_whole_depth(context):
    target = rd.RenderTarget(8, 6, samples=2)
    fill(target, (1, 1, 1, 1), quad(z=-0.5, x0=0.0, y0=0.0))  # the upper right quarter
    whole = target.read_depth()
    np.testing.assert_array_equal(target.read_depth(rect=(2, 1, 5, 4)), whole[1:5, 2:7])


@pytest.mark.parametrize(
    "rect, error, message",
    [
        ((-1, 0, 1, 1), ValueError, r"rect \(-1, 0, 1, 1\) is not inside the RenderTarget of 8 x 6"),
        ((0, 0, 9, 1), ValueError, "not inside"),
        ((0, 6, 1, 1), ValueError, "not inside"),
        ((7, 5, 2, 1), ValueError, "not inside"),
        ((0, 0, -1, 1), ValueError, "not inside"),
        ((2**40, 0, 1, 1), ValueError, "far outside"),
        ((0, 0, 1), TypeError, r"takes \(x, y, width, height\)"),
        ("0001", TypeError, r"takes \(x, y, width, height\)"),
        ((0, 0, 1.5, 1), TypeError, "takes an integer"),
        ((0, 0, True, 1), TypeError, "takes an integer"),
    ],
)
def test_rects_outside_the_target_are_refused(context, rect, error, message):
    target = rd.RenderTarget(8, 6)
    for call in (
        lambda: target.read(rect=rect),
        lambda: target.read_into(np.empty((1, 1, 4), np.uint8), rect=rect),
        lambda: target.read_depth(rect=rect),
    ):
        with pytest.raises(error, match=message):
            call()


def test_read_into_a_region_needs_the_regions_shape(context):
    target = rd.RenderTarget(8, 6)
    with pytest.raises(ValueError, match=r"shape \(2, 3, 4\)"):
        target.read_into(np.empty((6, 8, 4), np.uint8), rect=(0, 0, 3, 2))


# ---------------------------------------------------------------- copies that state left on cannot clip


def left_on(gl, what):
    """Turns on state that clips or alters a copy when it reaches one; returns a check that it is still on."""
    if what == "scissor":
        rd.set_scissor(True, 1, 1, 2, 2)
        return lambda: gl.glIsEnabled(gl.GL_SCISSOR_TEST) and list(gl.glGetIntegerv(gl.GL_SCISSOR_BOX)) == [1, 1, 2, 2]
    if what == "colour mask":
        gl.glColorMask(gl.GL_FALSE, gl.GL_TRUE, gl.GL_FALSE, gl.GL_TRUE)
        return lambda: list(gl.glGetBooleanv(gl.GL_COLOR_WRITEMASK)) == [0, 1, 0, 1]
    if what == "rasterizer discard":
        gl.glEnable(gl.GL_RASTERIZER_DISCARD)
        return lambda: gl.glIsEnabled(gl.GL_RASTERIZER_DISCARD)
    gl.glEnable(gl.GL_FRAMEBUFFER_SRGB)
    return lambda: gl.glIsEnabled(gl.GL_FRAMEBUFFER_SRGB)


def turn_off(gl):
    rd.set_scissor(False)
    gl.glColorMask(gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE, gl.GL_TRUE)
    gl.glDisable(gl.GL_RASTERIZER_DISCARD)
    gl.glDisable(gl.GL_FRAMEBUFFER_SRGB)


def resolved_by_end(source, window):
    return source.read()


def copied_by_blit(source, window):
    destination = rd.RenderTarget(source.width, source.height)
    rd.blit(source, destination)
    return destination.read()


def copied_through_color_textures(source, window):
    return source.color_textures[0].read()[::-1]


def copied_to_the_window(source, window):
    rd.blit(source, window, filter="nearest")
    return rd.read_pixels(window)[-source.height :, : source.width]


@pytest.mark.parametrize("what", ["scissor", "colour mask", "rasterizer discard", "framebuffer sRGB"])
@pytest.mark.parametrize("copy", [resolved_by_end, copied_by_blit, copied_through_color_textures, copied_to_the_window])
def test_resolves_and_blits_copy_every_pixel_whatever_state_was_left_on(gl, egl_window, what, copy):
    source = rd.RenderTarget(8, 8, samples=4)
    program = rb.Program("flat", VERTEX, FRAGMENT)
    array = quad()
    rd.link_attributes(array, program)
    egl_window.Begin()
    source.Begin()
    program.Bind()
    program.SetVec4("u_color", np.array([0.2, 0.6, 1.0, 1.0], np.float32))
    rd.draw(array)
    still_on = left_on(gl, what)
    try:
        source.End()
        pixels = copy(source, egl_window)
        assert still_on()
    finally:
        turn_off(gl)
    assert (np.abs(pixels.astype(int) - [51, 153, 255, 255]) <= 1).all()


def test_a_read_inside_the_frame_resolves_every_pixel_under_a_scissor(gl):
    target = rd.RenderTarget(8, 8, samples=4)
    target.Begin()
    try:
        rd.clear(color=(1.0, 0.0, 0.0, 1.0))
        rd.set_scissor(True, 0, 0, 1, 1)
        pixels = target.read()
        assert gl.glIsEnabled(gl.GL_SCISSOR_TEST)
    finally:
        rd.set_scissor(False)
        target.End()
    assert (pixels == [255, 0, 0, 255]).all()


def test_blit_into_itself_or_a_target_sharing_its_texture_is_refused(context):
    target = rd.RenderTarget(4, 4)
    with pytest.raises(ValueError, match="the same RenderTarget"):
        rd.blit(target, target)
    shared = rd.Texture2D.empty(4, 4, "rgba8")
    first = rd.RenderTarget.from_textures(colors=[shared])
    second = rd.RenderTarget.from_textures(colors=[rd.Texture2D.empty(4, 4, "rgba8"), shared])
    with pytest.raises(ValueError, match=r"share an image \(Texture2D\)"):
        rd.blit(first, second)


@pytest.mark.parametrize("samples", [0, 4])
def test_color_texture_picture_shows_the_targets_pixels(context, tmp_path, samples):
    target = rd.RenderTarget(6, 4, samples=samples)
    fill(target, (1, 0.5, 0, 1), quad(y0=0.0))  # the upper half
    path = tmp_path / "view.png"
    path.write_bytes(texture_png(target.color_texture))  # what a notebook shows for an rb.Texture
    np.testing.assert_array_equal(rb.TextureData(str(path)).numpy(), target.read()[..., :3])


@pytest.mark.parametrize("color_format", ["rgba32f", "rgba16f"])
def test_float_reads_keep_their_values_when_read_clamping_was_left_on(gl, color_format):
    target = rd.RenderTarget(3, 2, samples=0, color_format=color_format, depth=False)
    target.clear_color = (4.0, -1.0, 0.5, 2.0)
    with target:
        pass
    gl.glClampColor(gl.GL_CLAMP_READ_COLOR, gl.GL_TRUE)
    try:
        pixels = target.read(rect=(1, 0, 2, 2))
        assert gl.glGetIntegerv(gl.GL_CLAMP_READ_COLOR) == gl.GL_TRUE
    finally:
        gl.glClampColor(gl.GL_CLAMP_READ_COLOR, gl.GL_FIXED_ONLY)
    assert (pixels == [4.0, -1.0, 0.5, 2.0]).all()

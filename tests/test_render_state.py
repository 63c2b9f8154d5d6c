"""renderer_draw's render state: each call changes pixels as GL defines it."""

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX

A = np.array([0.2, 0.4, 0.6, 0.5])  # drawn first
B = np.array([0.6, 0.3, 0.8, 0.25])  # drawn second, over it


@pytest.fixture
def context(gl):
    yield gl
    # back to GL's defaults, so no state leaks into other tests
    rd.set_blend(False)
    rd.set_depth_test(False)
    rd.set_color_mask(True, True, True, True)
    rd.set_cull_face(False)
    rd.set_polygon_mode("fill")
    rd.set_line_width(1.0)
    rd.set_point_size(1.0)
    rd.set_stencil(False)


def shape(vertices, indices=None):
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.array(vertices, np.float32)))
    if indices is not None:
        array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array(indices, np.uint32)))
    return array


def quad(z=0.0, clockwise=False, extent=1.0):
    corners = [[-extent, -extent, z], [extent, -extent, z], [extent, extent, z], [-extent, extent, z]]
    return shape(corners, [0, 2, 1, 0, 3, 2] if clockwise else [0, 1, 2, 0, 2, 3])


def draw(color, array, primitive=rd.Primitive.TRIANGLES):
    program = rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)
    program.Bind()
    program.SetVec4("u_color", np.array(color, np.float32))
    rd.link_attributes(array, program)
    rd.draw(array, primitive)


def two_quads(first_state, second_state, first=None, second=None):
    """A drawn with the first state, B over it with the second; the centre pixel as floats."""
    target = rd.RenderTarget(8, 8, color_format="rgba32f")
    with target:
        first_state()
        draw(A, first or quad())
        second_state()
        draw(B, second or quad())
    return target.read()[4, 4]


def nothing():
    pass


CASES = {
    "blend one one add": (lambda: rd.set_blend(True, src="one", dst="one"), A + B),
    "blend subtract": (lambda: rd.set_blend(True, src="one", dst="one", equation="subtract"), B - A),
    "blend reverse_subtract": (lambda: rd.set_blend(True, src="one", dst="one", equation="reverse_subtract"), A - B),
    "blend min": (lambda: rd.set_blend(True, equation="min"), np.minimum(A, B)),
    "blend max": (lambda: rd.set_blend(True, equation="max"), np.maximum(A, B)),
    "blend alpha over": (lambda: rd.set_blend(True), B * B[3] + A * (1 - B[3])),
    "blend separate alpha": (
        lambda: rd.set_blend(True, src="dst_color", dst="zero", src_alpha="zero", dst_alpha="one"),
        np.append((A * B)[:3], A[3]),
    ),
    "blend off": (lambda: rd.set_blend(False, src="one", dst="one"), B),
    "color mask": (lambda: rd.set_color_mask(True, False, True, False), np.array([B[0], A[1], B[2], A[3]])),
    "cull back, counter-clockwise front": (lambda: rd.set_cull_face(True), B),
    "cull back, clockwise front": (lambda: rd.set_cull_face(True, front="cw"), A),
    "cull front": (lambda: rd.set_cull_face(True, face="front"), A),
    "cull both": (lambda: rd.set_cull_face(True, face="front_and_back"), A),
}


@pytest.mark.parametrize("name", CASES)
def test_state_changes_the_second_draw_as_gl_defines(context, name):
    state, expected = CASES[name]
    np.testing.assert_allclose(two_quads(nothing, state), expected, atol=1e-6)  # float targets do not clamp


DEPTH_CASES = [
    # (func, write of the first draw, z of the first, z of the second, expected)
    ("less", True, 0.0, 0.5, A),
    ("less", True, 0.5, 0.0, B),
    ("greater", True, 0.0, 0.5, B),
    ("equal", True, 0.25, 0.25, B),
    ("always", True, 0.0, 0.5, B),
    ("never", True, 0.5, 0.0, A),
    ("less", False, 0.0, 0.5, B),  # the first draw left depth at 1
]


@pytest.mark.parametrize("func, write, z_first, z_second, expected", DEPTH_CASES)
def test_depth_function_and_mask(context, func, write, z_first, z_second, expected):
    result = two_quads(
        lambda: rd.set_depth_test(True, func="always", write=write),
        lambda: rd.set_depth_test(True, func=func),
        first=quad(z_first),
        second=quad(z_second),
    )
    np.testing.assert_allclose(result, expected, atol=1e-6)


def coverage(draw_step, size=16):
    target = rd.RenderTarget(size, size)
    with target:
        draw_step()
    return target.read()[..., 0] > 0


def test_wireframe_draws_only_the_edges(context):
    def wire():
        rd.set_polygon_mode("line")
        draw((1, 1, 1, 1), quad(extent=0.5))

    lit = coverage(wire)
    filled = coverage(lambda: (rd.set_polygon_mode("fill"), draw((1, 1, 1, 1), quad(extent=0.5))))
    assert filled[:, 6].sum() == 8 and filled[4:12, 4:12].all()
    # column 6 crosses the two horizontal edges and the diagonal, nothing else
    assert 3 <= lit[:, 6].sum() <= 4 and lit.sum() < filled.sum()


@pytest.mark.parametrize("width", [1, 5])
def test_line_width_is_visible(context, width):
    line = shape([[-1.0, 0.0625, 0.0], [1.0, 0.0625, 0.0]])  # through the middle of row 7

    def thick():
        rd.set_line_width(width)
        draw((1, 1, 1, 1), line, rd.Primitive.LINES)

    assert coverage(thick)[:, 8].sum() == width


POINT_SIZE_VERTEX = """#version 330 core
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); gl_PointSize = 3.0; }
"""


@pytest.mark.parametrize("size, program, expected", [(1.0, False, 1), (7.0, False, 49), (7.0, True, 9)])
def test_point_size_is_visible(context, size, program, expected):
    def points():
        rd.set_point_size(size, program=program)
        points_program = rb.Program("points", POINT_SIZE_VERTEX, FLAT_FRAGMENT)
        points_program.Bind()
        points_program.SetVec4("u_color", np.ones(4, np.float32))
        array = shape([[0.0625, 0.0625, 0.0]])
        rd.link_attributes(array, points_program)
        rd.draw(array, rd.Primitive.POINTS)

    assert coverage(points).sum() == expected


def test_clear_reaches_the_bound_target_only_in_what_is_given(context):
    target = rd.RenderTarget(4, 4, depth="stencil", color_format="rgba32f")
    with target:
        rd.clear(color=(0.5, 0.25, 1.0, 1.0), depth=0.5, stencil=3)
        rd.set_depth_test(True)
        rd.set_stencil(True, func="equal", ref=3)
        draw(B, quad(z=0.5))  # depth 0.75: behind the cleared 0.5
        draw(A, quad(z=-0.5))  # depth 0.25: in front, and the stencil holds 3
    np.testing.assert_allclose(target.read()[0, 0], A)
    np.testing.assert_allclose(target.read_depth()[0, 0], 0.25, atol=1e-6)


@pytest.mark.parametrize("color", [(0.0, 0.5, 1.0, 1.0), (3.0, 2.0, 1.0, 1.0), (1e6, -2.5, 7.75, 0.0)])
def test_clear_writes_each_attachment_by_its_kind_as_begin_does(context, color):
    formats = ["rgba32f", "r32ui", "r32i"]
    cleared, begun = rd.RenderTarget(2, 2, color_format=formats), rd.RenderTarget(2, 2, color_format=formats)
    begun.clear_color = color
    with begun:
        pass
    with cleared:
        rd.clear(color=color)
    for attachment in range(len(formats)):
        np.testing.assert_array_equal(cleared.read(attachment=attachment), begun.read(attachment=attachment))
    assert cleared.read(attachment=1)[0, 0] == int(color[0]) and cleared.read(attachment=2)[0, 0] == int(color[0])


@pytest.mark.parametrize(
    "color_format, color, message",
    [
        ("r32ui", (float("nan"), 0, 0, 1), r"colour attachment 0 holds unsigned 32-bit integers.* value nan"),
        ("r32ui", (2.0**33, 0, 0, 1), r"unsigned 32-bit integers, which cannot stand for the colour's value 8589"),
        ("r32i", (float("-inf"), 0, 0, 1), r"signed 32-bit integers.* value -inf"),
        (["rgba8", "r32i"], (1, 1, 1, 1e10), r"colour attachment 1 holds signed 32-bit integers"),
    ],
)
def test_clear_refuses_colours_an_integer_attachment_cannot_hold_and_clears_nothing(
    context, color_format, color, message
):
    target = rd.RenderTarget(2, 2, color_format=color_format)
    target.clear_color = (0, 0, 0, 0)
    with target:
        with pytest.raises(ValueError, match=message):
            rd.clear(color=color)
    assert not target.read(attachment=0).any()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: rd.set_blend(True, src="alpha"), "unknown blend factor 'alpha': use one of 'zero', 'one', "),
        (lambda: rd.set_blend(True, equation="plus"), "unknown blend equation 'plus'"),
        (lambda: rd.set_depth_test(True, func="LESS"), "unknown depth function 'LESS'"),
        (lambda: rd.set_cull_face(True, face="left"), "unknown cull face 'left'"),
        (lambda: rd.set_cull_face(True, front="clockwise"), "unknown front face 'clockwise'"),
        (lambda: rd.set_polygon_mode("wire"), "unknown polygon mode 'wire': use one of 'fill', 'line', 'point'"),
        (lambda: rd.set_stencil(True, pass_="add"), "unknown stencil operation 'add'"),
        (lambda: rd.set_stencil(True, func="sometimes"), "unknown stencil function"),
        (lambda: rd.set_line_width(1e6), "GL_ALIASED_LINE_WIDTH_RANGE"),
        (lambda: rd.set_point_size(0.0), "GL_POINT_SIZE_RANGE"),
    ],
)
def test_unknown_names_and_values_are_refused_before_any_change(context, call, message):
    gl = context
    before = gl.glIsEnabled(gl.GL_BLEND), gl.glIsEnabled(gl.GL_CULL_FACE), gl.glIsEnabled(gl.GL_STENCIL_TEST)
    with pytest.raises(ValueError, match=message):
        call()
    assert (gl.glIsEnabled(gl.GL_BLEND), gl.glIsEnabled(gl.GL_CULL_FACE), gl.glIsEnabled(gl.GL_STENCIL_TEST)) == before


def test_seamless_cube_maps_are_on_in_every_context_with_a_switch(egl_window):
    from OpenGL import GL

    window = rd.window(4, 4, "egl")
    window.Begin()
    assert GL.glIsEnabled(GL.GL_TEXTURE_CUBE_MAP_SEAMLESS) and rd.seamless_cube_maps()
    rd.set_seamless_cube_maps(False)
    assert not GL.glIsEnabled(GL.GL_TEXTURE_CUBE_MAP_SEAMLESS) and not rd.seamless_cube_maps()
    egl_window.Begin()
    assert rd.seamless_cube_maps()  # the setting is per context


def test_finish_waits_for_the_current_context(gl):
    rd.finish()

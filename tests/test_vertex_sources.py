"""link_buffer: vertex data in an rd.Buffer read as the program's inputs declare it (no float cast), matrix inputs
over their columns, divisors, and the draw bounds they give."""

import gc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from draw_helpers import COVER, PASS_FRAGMENT, VALUE_VERTEX, float_target

SIZE = 8


MATRIX_VERTEX = """#version 330 core
in vec2 a_corner;
{declaration}
void main() {{ gl_Position = a_model * vec4(a_corner, 0.0, 1.0); }}
"""
WHITE_FRAGMENT = """#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
"""


@pytest.fixture
def target(gl):
    return float_target(SIZE)


def corners(program, points=COVER):
    """A vertex array whose per-vertex corners come from an rd.Buffer."""
    array = rb.VertexArray()
    rd.link_buffer(array, rd.Buffer(points), program, [("a_corner", "f4", 2)])
    return array


def render(target, program, array, **options):
    with target:
        program.Bind()
        rd.draw(array, **options)
    return target.read()


# (GLSL type, the colour the shader makes of it, field dtype, value, normalized, the colour expected)
KINDS = [
    ("vec2", "a_value, 0.0", ("f4", 2), [0.25, 0.75], False, [0.25, 0.75, 0]),
    ("vec3", "a_value", ("f2", 3), [0.5, 0.125, 1.0], False, [0.5, 0.125, 1.0]),
    ("float", "a_value, 0.0, 0.0", "f4", 0.375, False, [0.375, 0, 0]),
    ("ivec2", "vec2(a_value + 4) / 8.0, 0.0", ("i2", 2), [-3, 2], False, [1 / 8, 6 / 8, 0]),
    ("uvec3", "vec3(a_value) / 8.0", ("u1", 3), [1, 2, 7], False, [1 / 8, 2 / 8, 7 / 8]),
    ("vec4", "a_value.rgb", ("u1", 4), [255, 51, 0, 9], True, [1.0, 0.2, 0.0]),
    ("vec2", "a_value * 0.5 + 0.5, 0.0", ("i2", 2), [-32767, 16384], True, [0.0, 0.5 + 0.5 * 16384 / 32767, 0]),
    # 2^30 + 1 has no float32: a float cast would make it 2^30.
    ("int", "float(a_value == 1073741825), 0.0, 0.0", "i4", 2**30 + 1, False, [1, 0, 0]),
    ("uint", "float(a_value == 4294967295u), 0.0, 0.0", "u4", 2**32 - 1, False, [1, 0, 0]),
    # A matrix field is its columns: shape (columns, rows), a_value[1] the second column.
    ("mat2x3", "a_value[1]", ("f4", (2, 3)), [[9, 9, 9], [0.25, 0.5, 0.75]], False, [0.25, 0.5, 0.75]),
]


@pytest.mark.parametrize("glsl, color, field, value, normalized, expected", KINDS)
def test_each_kind_of_data_reaches_the_shader_as_declared(target, glsl, color, field, value, normalized, expected):
    program = rb.Program("kinds", VALUE_VERTEX.format(glsl=glsl, color=color), PASS_FRAGMENT)
    array = corners(program)
    records = np.zeros(1, [("a_value", *((field,) if isinstance(field, str) else field))])
    records["a_value"] = value
    # The buffer is the vertex array's to keep.
    rd.link_buffer(array, rd.Buffer(records), program, records.dtype, divisor=1, normalized=normalized)
    gc.collect()
    pixels = render(target, program, array)
    np.testing.assert_allclose(pixels[SIZE // 2, SIZE // 2, :3], expected, atol=1e-3)


def rotation_and_shift():
    angle = 0.6
    c, s = np.cos(angle), np.sin(angle)
    return np.array([[c * 0.5, -s * 0.5, 0, 0.3], [s * 0.5, c * 0.5, 0, -0.2], [0, 0, 1, 0], [0, 0, 0, 1]], np.float32)


TRIANGLE = np.array([[-1, -1], [1, -1], [-1, 1]], np.float32)


def matrix_array(program, matrix, path):
    """The triangle with `matrix` as the a_model input of every vertex, linked by `path`."""
    array = corners(program, TRIANGLE)
    if path == "link_attributes":
        layout = rb.BufferLayout([["a_model", rb.ElementType.FLOAT_4, False]] * 4)
        columns = np.ascontiguousarray(np.stack([matrix.T, matrix.T]))
        array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, columns.reshape(-1)), True)
        rd.link_attributes(array, program)
    else:
        records = np.zeros(3 if path == "link_buffer per vertex" else 2, [("a_model", "f4", (4, 4))])
        records["a_model"] = matrix.T  # columns, as GL takes them
        divisor = 0 if path == "link_buffer per vertex" else 1
        rd.link_buffer(array, rd.Buffer(records), program, records.dtype, divisor=divisor)
    return array


@pytest.mark.parametrize("path", ["link_buffer per vertex", "link_buffer per instance", "link_attributes"])
def test_a_matrix_input_draws_as_the_same_matrix_given_to_set_mat4(target, path):
    matrix = rotation_and_shift()
    uniform = rb.Program("uniform", MATRIX_VERTEX.format(declaration="uniform mat4 a_model;"), WHITE_FRAGMENT)
    uniform.SetMat4("a_model", matrix)
    expected = render(target, uniform, corners(uniform, TRIANGLE))
    attribute = rb.Program("attribute", MATRIX_VERTEX.format(declaration="in mat4 a_model;"), WHITE_FRAGMENT)
    pixels = render(target, attribute, matrix_array(attribute, matrix, path), instances=2)
    assert 0.05 < expected[..., 0].mean() < 0.5
    np.testing.assert_array_equal(pixels, expected)
    # The transpose draws something else: the column order is what is being checked.
    transposed = render(target, attribute, matrix_array(attribute, np.ascontiguousarray(matrix.T), path))
    assert not np.array_equal(transposed, expected)


@pytest.mark.parametrize("columns, message", [(3, "gives 3"), (5, "the layout gives more")])
def test_link_attributes_wants_one_element_per_matrix_column(gl, columns, message):
    program = rb.Program("attribute", MATRIX_VERTEX.format(declaration="in mat4 a_model;"), WHITE_FRAGMENT)
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_model", rb.ElementType.FLOAT_4, False]] * columns)
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(4 * columns, np.float32)), True)
    with pytest.raises(
        ValueError,
        match="attribute 'a_model' of Program 'attribute' is a mat4, which takes 4 elements of its name .* " + message,
    ):
        rd.link_attributes(array, program)


COUNTING_VERTEX = """#version 330 core
in vec2 a_corner;
in float a_value;
void main() { gl_Position = vec4(a_corner * a_value, 0.0, 1.0); }
"""


# (records in the buffer, layout, link options, what a draw may read: vertices or instances)
BOUNDS = [
    (10, [("a_value", "f4")], {}, {"count": 10}),
    (10, [("a_value", "f4")], {"offset": 8}, {"count": 8}),
    (10, {"names": ["a_value"], "formats": ["f4"], "offsets": [4], "itemsize": 8}, {}, {"count": 5}),
    (10, [("a_value", "f4")], {"stride": 12}, {"count": 4}),
    (10, [("a_value", "f4")], {"divisor": 1}, {"instances": 10}),
    (10, [("a_value", "f4")], {"divisor": 3}, {"instances": 30}),
    (10, [("a_value", "f4")], {"divisor": 3, "offset": 36}, {"instances": 3}),
]


@pytest.mark.parametrize("records, layout, options, limit", BOUNDS)
def test_draws_may_read_exactly_what_the_buffer_holds(target, records, layout, options, limit):
    program = rb.Program("counting", COUNTING_VERTEX, WHITE_FRAGMENT)
    array = rb.VertexArray()
    if "instances" in limit:
        array = corners(program)
    rd.link_buffer(array, rd.Buffer(np.ones(records, np.float32)), program, layout, **options)
    (name, most), extra = next(iter(limit.items())), {"count": 3} if "instances" in limit else {}
    render(target, program, array, **extra, **{name: most})
    with pytest.raises(ValueError, match=f"{most + 1} "):
        render(target, program, array, **extra, **{name: most + 1})


NAMED_INPUTS = """#version 330 core
in vec3 a_position;
in ivec2 a_cell;
in vec4 a_weights[2];
void main() {
    gl_Position = vec4(a_position + vec3(a_cell, 0.0), 1.0) + a_weights[0] + a_weights[1];
}
"""

REFUSALS = [
    ([("a_position", "i4", 3)], {}, r"'a_position' \(int32 of shape \(3,\)\) cannot feed the vec3 input.*normalized"),
    ([("a_position", "f4", 2)], {}, r"cannot feed the vec3 input 'a_position' .* takes shape \(3,\)"),
    (
        [("a_position", "f8", 3)],
        {},
        r"float64 of shape \(3,\)\) cannot feed the vec3 input .*: vertex data is float32, float16",
    ),
    ([("a_position", "f4", 3)], {"normalized": True}, "normalized applies to integer data only"),
    ([("a_cell", "f4", 2)], {}, "the ivec2 input 'a_cell' .* int inputs take int8, int16 or int32"),
    ([("a_cell", "u4", 2)], {}, "int inputs take int8, int16 or int32"),
    ([("a_cell", "i2", 2)], {"normalized": ["a_cell"]}, r"int inputs read integers as they are \(no normalized\)"),
    ([("a_weights", "f4", 4)], {}, "an array of 2: array inputs are not supported"),
    ([("a_missing", "f4", 3)], {}, "names no active input of Program 'named'.*allow_missing=True"),
    ([("a_position", ">f4", 3)], {}, "native byte order"),
    ([("a_position", "f4", 3)], {"normalized": "a_colour"}, "normalized names 'a_colour', which is not a field"),
    ("f4", {}, "layout must be a structured dtype"),
    ([("a_position", "f4", 3)], {"offset": -4}, "offset must not be negative"),
    ([("a_position", "f4", 3)], {"stride": 0}, "stride must be at least 1 byte"),
    ([("a_position", "f4", 3)], {"divisor": -1}, "divisor must be 0"),
    ([("a_position", "f4", 3), ("a_cell", "i4", 2)], {"stride": 1 << 40}, "stride must be 1 .. "),
]


@pytest.mark.parametrize("layout, options, message", REFUSALS)
def test_data_that_does_not_fit_its_input_is_refused_before_any_gl_change(gl, layout, options, message):
    program = rb.Program("named", NAMED_INPUTS, WHITE_FRAGMENT)
    array = rb.VertexArray()
    rd.link_buffer(array, rd.Buffer(np.zeros(3, np.float32)), program, [("a_position", "f4", 3)])
    with pytest.raises(ValueError, match=message):
        rd.link_buffer(array, rd.Buffer(np.zeros(64, np.float32)), program, layout, **options)
    with rd.RenderTarget(SIZE, SIZE):
        program.Bind()
        with pytest.raises(ValueError, match="2 vertices from 0 run past the 1 there are"):
            rd.draw(array, rd.Primitive.POINTS, count=2)


def test_a_location_linked_again_reads_from_the_latest_link(target):
    program = rb.Program("counting", COUNTING_VERTEX, WHITE_FRAGMENT)
    array = corners(program)
    rd.link_buffer(array, rd.Buffer(np.ones(2, np.float32)), program, [("a_value", "f4")], divisor=1)
    rd.link_buffer(array, rd.Buffer(np.ones(5, np.float32)), program, [("a_value", "f4")], divisor=1)
    render(target, program, array, instances=5)
    layout = rb.BufferLayout([["a_value", rb.ElementType.FLOAT_1, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.ones(1, np.float32)))
    rd.link_attributes(array, program, allow_missing=True)
    with pytest.raises(ValueError, match="3 vertices from 0 run past the 1 there are"):
        render(target, program, array, count=3)


def live_gl_names():
    import ctypes

    korvane = ctypes.CDLL("libKorvane.so")  # already loaded with the module: found by its soname
    korvane.korvane_live_gl_names.restype = ctypes.c_long
    return korvane.korvane_live_gl_names()


@pytest.mark.parametrize("relink", ["link_buffer", "link_attributes"])
def test_a_buffer_no_location_reads_any_more_is_let_go(target, relink):
    program = rb.Program("counting", COUNTING_VERTEX, WHITE_FRAGMENT)
    array = corners(program)
    layout = rb.BufferLayout([["a_value", rb.ElementType.FLOAT_1, False]])

    def link_new_values():
        if relink == "link_buffer":
            rd.link_buffer(array, rd.Buffer(np.ones(3, np.float32)), program, [("a_value", "f4")])
        else:
            array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.ones(3, np.float32)))
            rd.link_attributes(array, program)

    link_new_values()
    gc.collect()
    before = live_gl_names()
    for _ in range(200):
        rd.link_buffer(array, rd.Buffer(np.ones(3, np.float32)), program, [("a_value", "f4")])
    gc.collect()
    assert live_gl_names() - before <= 1  # the latest values' buffer at most, never one per re-link
    render(target, program, array)  # the corners' buffer, still read, was kept


def test_a_buffer_stays_while_another_location_reads_it(target):
    program = rb.Program("counting", COUNTING_VERTEX, WHITE_FRAGMENT)
    records = np.zeros(3, [("a_corner", "f4", 2), ("a_value", "f4")])
    records["a_corner"], records["a_value"] = COVER, 1.0
    array = rb.VertexArray()
    rd.link_buffer(array, rd.Buffer(records), program, records.dtype)
    rd.link_buffer(array, rd.Buffer(np.ones(3, np.float32)), program, [("a_value", "f4")])
    gc.collect()
    assert (render(target, program, array)[..., 0] == 1).all()  # the corners still come from the first buffer

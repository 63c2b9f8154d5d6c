"""rd.vertex_array (a mesh from buffers and arrays described by format strings) and vertex arrays whose inputs,
linked by name, follow whichever program is bound at the draw."""

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import QUIET, run_python
from draw_helpers import COVER, PASS_FRAGMENT, VALUE_VERTEX, float_target

SIZE = 8


@pytest.fixture
def target(gl):
    return float_target(SIZE)


def render(target, program, array, **options):
    with target:
        program.Bind()
        rd.draw(array, **options)
    return target.read()


def value_program(glsl, color):
    return rb.Program("value", VALUE_VERTEX.format(glsl=glsl, color=color), PASS_FRAGMENT)


# (GLSL input, the colour the shader makes of it, format of the value, the value's array, colour expected)
FORMATS = [
    ("vec3", "a_value", "3f", np.array([0.25, 0.5, 1.0], np.float32), [0.25, 0.5, 1.0]),
    ("vec3", "a_value", "3f4", np.array([0.25, 0.5, 1.0], np.float32), [0.25, 0.5, 1.0]),
    ("vec2", "a_value, 0.0", "2f2", np.array([0.5, 0.125], np.float16), [0.5, 0.125, 0]),
    ("vec4", "a_value.rgb", "4f1", np.array([255, 51, 0, 0], np.uint8), [1.0, 0.2, 0.0]),
    ("vec4", "a_value.rgb", "4nf1", np.array([255, 51, 0, 0], np.uint8), [1.0, 0.2, 0.0]),
    ("vec3", "a_value", "3nu1", np.array([255, 51, 0], np.uint8), [1.0, 0.2, 0.0]),
    ("vec2", "a_value * 0.5 + 0.5, 0.0", "2ni2", np.array([-32767, 32767], np.int16), [0.0, 1.0, 0]),
    ("ivec2", "vec2(a_value + 4) / 8.0, 0.0", "2i", np.array([-3, 2], np.int32), [1 / 8, 6 / 8, 0]),
    ("ivec2", "vec2(a_value + 4) / 8.0, 0.0", "2i1", np.array([-3, 2], np.int8), [1 / 8, 6 / 8, 0]),
    ("uvec3", "vec3(a_value) / 8.0", "3u2", np.array([1, 2, 7], np.uint16), [1 / 8, 2 / 8, 7 / 8]),
    # 2^32 - 1 has no float32: a float cast would change it.
    ("uint", "float(a_value == 4294967295u), 0.0, 0.0", "u", np.array([2**32 - 1], np.uint32), [1, 0, 0]),
]


@pytest.mark.parametrize("divisor", ["/i", "/r"])
@pytest.mark.parametrize("glsl, color, fmt, value, expected", FORMATS)
def test_each_format_type_reaches_the_shader_as_declared(target, glsl, color, fmt, value, expected, divisor):
    program = value_program(glsl, color)
    array = rd.vertex_array(program, [(COVER, "2f", "a_corner"), (value, fmt + divisor, "a_value")])
    pixels = render(target, program, array, instances=2 if divisor == "/r" else 1)
    np.testing.assert_allclose(pixels[..., :3], np.broadcast_to(expected, (SIZE, SIZE, 3)), atol=1e-6)


def test_records_with_gaps_come_from_one_structured_array(target):
    program = value_program("vec3", "a_value")
    records = np.zeros(3, [("corner", "f4", 2), ("gap", "u1", 12), ("value", "f4", 3)])
    records["corner"], records["gap"], records["value"] = COVER, 255, [0.125, 0.25, 0.5]
    array = rd.vertex_array(program, [(records, "2f 12x 3f", "a_corner", "a_value")])
    np.testing.assert_allclose(render(target, program, array)[0, 0, :3], [0.125, 0.25, 0.5])


MATRIX_VERTEX = """#version 330 core
in vec2 a_corner;
in mat4 a_model;
void main() { gl_Position = a_model * vec4(a_corner, 0.0, 1.0); }
"""
WHITE_FRAGMENT = """#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
"""


def test_a_16f_token_feeds_a_mat4_input_over_its_four_locations(target):
    program = rb.Program("matrix", MATRIX_VERTEX, WHITE_FRAGMENT)
    square = np.array([[0, 0], [1, 0], [1, 1], [0, 0], [1, 1], [0, 1]], np.float32)
    models = np.tile(np.identity(4, np.float32), (2, 1, 1))
    models[0, 3, :2] = [-1, -1]  # GL's column order: the translation is the last column
    models[1, 3, :2] = [0, 0]
    array = rd.vertex_array(program, [(square, "2f", "a_corner"), (models.reshape(2, 16), "16f/i", "a_model")])
    covered = render(target, program, array, instances=2)[..., 0] == 1
    expected = np.zeros((SIZE, SIZE), bool)
    expected[SIZE // 2 :, : SIZE // 2] = True  # bottom left (rows run top to bottom)
    expected[: SIZE // 2, SIZE // 2 :] = True  # top right
    np.testing.assert_array_equal(covered, expected)


@pytest.mark.parametrize("index_buffer", ["array", "IndexBuffer"])
def test_an_index_buffer_of_its_own_type_serves_draw_and_indirect_draws(target, index_buffer):
    program = value_program("vec3", "a_value")
    corners = np.array([[-1, -1], [3, -1], [-1, 3], [9, 9]], np.float32)
    indices = np.array([0, 1, 2], np.uint16)
    array = rd.vertex_array(
        program,
        [(rd.Buffer(corners), "2f", "a_corner"), (np.array([1, 0.5, 0], np.float32), "3f/i", "a_value")],
        index_buffer=indices if index_buffer == "array" else rd.IndexBuffer(indices),
    )
    np.testing.assert_allclose(render(target, program, array)[3, 3, :3], [1, 0.5, 0])


REFUSALS = [
    ([(COVER, "2f", "a_corner"), (np.zeros(3, np.float32), "3f", "a_other")], ValueError, "'a_other'.*no active input"),
    ([(COVER, "2f", "a_corner"), (np.zeros(2, np.float32), "2f/i", "a_value")], ValueError, "vec3 input 'a_value'"),
    ([(COVER, "2q", "a_corner")], ValueError, "token '2q' is not \\[count\\]type"),
    ([(COVER, "0f", "a_corner")], ValueError, "token '0f' needs a count"),
    ([(COVER, "2f/z", "a_corner")], ValueError, "'/z' is not a divisor"),
    ([(COVER, "2f/i 1f", "a_corner", "a_value")], ValueError, "a divisor .* comes only after the last token"),
    ([(COVER, "2f", "a_corner", "a_value")], ValueError, "has 1 attribute tokens, and 2 input names"),
    ([(COVER, "1f 1f", "a_corner")], ValueError, "token '1f' has no name left"),
    ([(COVER, "16x", "a_corner")], ValueError, "has 0 attribute tokens"),
    ([(COVER.astype(np.float64), "2f", "a_corner")], ValueError, "reads input 'a_corner' as float32.*float64"),
    ([(COVER, "2f8", "a_corner")], ValueError, "reads input 'a_corner' as float64"),
    ([(COVER, "4f", "a_corner")], ValueError, "24 bytes are not whole records of 16 bytes"),
    ([(COVER, "2f")], ValueError, "at least one input name"),
    ([(COVER.tolist(), "2f", "a_corner")], TypeError, "must be a Buffer or a NumPy array, got list"),
    (["2f"], TypeError, "content\\[0\\] must be a tuple"),
]


@pytest.mark.parametrize("content, error, words", REFUSALS)
def test_what_cannot_be_linked_is_refused_naming_it(gl, content, error, words):
    program = value_program("vec3", "a_value")
    with pytest.raises(error, match="vertex_array: .*" + words):
        rd.vertex_array(program, content)


def test_a_buffer_linked_as_f8_names_the_input_it_was_meant_for(gl):
    program = value_program("vec3", "a_value")
    with pytest.raises(ValueError, match="vertex_array: field 'a_corner' .*float64.*convert it"):
        rd.vertex_array(program, [(rd.Buffer(COVER.astype(np.float64)), "2f8", "a_corner")])


# ---------------------------------------------------------------- vertex arrays follow the bound program

# The same inputs at other locations, and another colour of the same value.
FIRST_VERTEX = """#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 3) in vec3 a_value;
out vec4 v_color;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); v_color = vec4(a_value, 1.0); }
"""
SECOND_VERTEX = """#version 330 core
layout(location = 2) in vec3 a_value;
layout(location = 5) in vec2 a_corner;
out vec4 v_color;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); v_color = vec4(a_value.bgr * 0.5, 1.0); }
"""
CORNERS_ONLY_VERTEX = """#version 330 core
layout(location = 7) in vec2 a_corner;
out vec4 v_color;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); v_color = vec4(0.0, 1.0, 0.0, 1.0); }
"""
VALUE = [0.25, 0.5, 1.0]


def mesh(linking, program):
    """COVER and VALUE linked by name to `program` in one of the three ways."""
    value = np.array([VALUE] * 3, np.float32)
    if linking == "vertex_array":
        return rd.vertex_array(program, [(COVER, "2f", "a_corner"), (value, "3f", "a_value")])
    array = rb.VertexArray()
    if linking == "link_buffer":
        rd.link_buffer(array, rd.Buffer(COVER), program, [("a_corner", "f4", 2)])
        rd.link_buffer(array, rd.Buffer(value), program, [("a_value", "f4", 3)])
        return array
    layout = rb.BufferLayout([["a_corner", rb.ElementType.FLOAT_2, False], ["a_value", rb.ElementType.FLOAT_3, False]])
    records = np.hstack([COVER, value]).astype(np.float32)
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, records))
    rd.link_attributes(array, program)
    return array


LINKINGS = ["vertex_array", "link_buffer", "link_attributes"]


@pytest.mark.parametrize("linking", LINKINGS)
def test_one_array_draws_with_programs_whose_inputs_sit_elsewhere(target, linking):
    first = rb.Program("first", FIRST_VERTEX, PASS_FRAGMENT)
    second = rb.Program("second", SECOND_VERTEX, PASS_FRAGMENT)
    corners_only = rb.Program("corners only", CORNERS_ONLY_VERTEX, PASS_FRAGMENT)
    array = mesh(linking, first)
    for _ in range(2):  # back and forth, each program's layout from the array's cache the second time
        np.testing.assert_allclose(render(target, first, array)[2, 2, :3], VALUE)
        np.testing.assert_allclose(render(target, second, array)[2, 2, :3], [0.5, 0.25, 0.125])
        np.testing.assert_allclose(render(target, corners_only, array)[2, 2, :3], [0, 1, 0])


def test_an_input_the_array_lacks_is_named_at_the_draw_and_nothing_is_drawn(target):
    first = rb.Program("first", FIRST_VERTEX, PASS_FRAGMENT)
    corners_only = rb.Program("corners only", CORNERS_ONLY_VERTEX, PASS_FRAGMENT)
    array = rb.VertexArray()
    rd.link_buffer(array, rd.Buffer(COVER), corners_only, [("a_corner", "f4", 2)])
    with target:
        first.Bind()
        with pytest.raises(
            ValueError, match="draw: the vertex array does not feed the vec3 input 'a_value' of the bound"
        ):
            rd.draw(array)
    assert not target.read()[..., :3].any()
    np.testing.assert_allclose(render(target, corners_only, array)[2, 2, :3], [0, 1, 0])  # as it was


def test_an_input_left_unfed_by_the_linking_program_stays_allowed(target):
    first = rb.Program("first", FIRST_VERTEX, PASS_FRAGMENT)
    array = rb.VertexArray()
    rd.link_buffer(array, rd.Buffer(COVER), first, [("a_corner", "f4", 2)])
    # a_value reads GL's current attribute value (0, 0, 0, 1), as before arrays followed programs.
    np.testing.assert_allclose(render(target, first, array)[2, 2, :3], [0, 0, 0])


def test_a_program_name_deleted_and_made_again_is_resolved_again():
    # Mesa hands deleted names out again only when asked to (its driconf option, read from the environment):
    # the new program gets the old one's name, and the layout kept for that name must not be used.
    result = run_python(
        f"""
        import gc
        import numpy as np
        import renderer_bindings as rb
        import renderer_draw as rd

        window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
        window.Begin()
        target = rd.RenderTarget(8, 8, color_format="rgba32f")
        first = rb.Program("first", {FIRST_VERTEX!r}, {PASS_FRAGMENT!r})
        array = rb.VertexArray()
        rd.link_buffer(array, rd.Buffer(np.array({COVER.tolist()}, np.float32)), first, [("a_corner", "f4", 2)])
        rd.link_buffer(array, rd.Buffer(np.array([{VALUE}] * 3, np.float32)), first, [("a_value", "f4", 3)])

        def render(program):
            with target:
                program.Bind()
                rd.draw(array)
            return target.read()[2, 2, :3].tolist()

        second = rb.Program("second", {SECOND_VERTEX!r}, {PASS_FRAGMENT!r})
        name = second.opengl_id
        render(second)
        first.Bind()  # GL deletes a program's name only once no context uses it
        del second
        gc.collect()
        again = rb.Program("again", {SECOND_VERTEX.replace("location = 2", "location = 6")!r}, {PASS_FRAGMENT!r})
        print(again.opengl_id == name, render(again))
        """,
        env={"force_gl_names_reuse": "true", **QUIET},
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split(maxsplit=1) == ["True", "[0.5, 0.25, 0.125]\n"]


POSITIONAL_VERTEX = """#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec3 a_value;
out vec4 v_color;
void main() { gl_Position = vec4(a_corner, 0.0, 1.0); v_color = vec4(a_value, 1.0); }
"""


def test_arrays_of_positional_buffers_keep_their_locations(target):
    program = rb.Program("positional", POSITIONAL_VERTEX, PASS_FRAGMENT)
    array = rb.VertexArray()
    # Element names the program does not have: AddVertexBuffer numbers them 0, 1 whatever they are called.
    layout = rb.BufferLayout([["p", rb.ElementType.FLOAT_2, False], ["q", rb.ElementType.FLOAT_3, False]])
    records = np.hstack([COVER, np.array([VALUE] * 3, np.float32)])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, records))
    np.testing.assert_allclose(render(target, program, array)[2, 2, :3], VALUE)

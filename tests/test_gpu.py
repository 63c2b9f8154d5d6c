"""renderer_draw's GPU side: buffers from NumPy, blocks, programs of any stages, compute, queries, transform
feedback and indirect draws, on a context made for OpenGL 4.3."""

import array

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_python
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX, quad

SIZE = 32


@pytest.fixture(scope="module")
def window43():
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL
    config.width = config.height = SIZE
    config.gl_version_major, config.gl_version_minor = 4, 3
    try:
        window = rb.Window(config)
    except RuntimeError as error:
        pytest.skip(f"no OpenGL 4.3 context here: {error}")
    yield window


@pytest.fixture
def gl43(window43):
    window43.Begin()
    return window43


def shader(kind, source, name="s"):
    return rb.Shader(name, getattr(rb.ShaderType, kind), source)


def program_of(**stages):
    return rd.link_program(*(shader(kind, source) for kind, source in stages.items()))


FILL_COMPUTE = """#version 430
layout(local_size_x = 8) in;
layout(std430, binding = 0) buffer Out { uint values[]; };
uniform int u_scale;
void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * uint(u_scale) + 1u; }
"""


# ---------------------------------------------------------------- buffers


def test_buffer_round_trip_at_offsets(gl43):
    data = np.arange(64, dtype=np.float32)
    buffer = rd.Buffer(data)
    assert buffer.size == data.nbytes
    buffer.write(np.array([-1.0, -2.0], np.float32), offset=8)
    expected = data.copy()
    expected[2:4] = [-1, -2]
    np.testing.assert_array_equal(buffer.read(np.float32), expected)
    np.testing.assert_array_equal(buffer.read("f4", count=3, offset=4), expected[1:4])
    out = np.empty(16, np.float32)
    buffer.read_into(out, offset=16)
    np.testing.assert_array_equal(out, expected[4:20])


def test_buffer_of_a_size_is_zeroed_and_orphan_keeps_the_size(gl43):
    buffer = rd.Buffer(size=4096)
    assert not buffer.read().any()
    buffer.write(np.full(1024, 7, np.int32))
    buffer.orphan()
    assert buffer.size == 4096 and not buffer.read().any()


def test_buffer_reads_other_layouts_in_logical_order(gl43):
    matrix = np.arange(12, dtype=np.int32).reshape(3, 4)
    buffer = rd.Buffer(matrix.T)
    np.testing.assert_array_equal(buffer.read(np.int32), matrix.T.ravel())


RAW = np.arange(16, dtype=np.uint8)


@pytest.mark.parametrize(
    "data",
    [
        RAW.tobytes(),
        bytearray(RAW.tobytes()),
        memoryview(RAW.tobytes()),
        memoryview(RAW.view(np.float32)),  # a typed view: its bytes as they are
        memoryview(np.arange(32, dtype=np.uint8))[::2],  # strided: its items in order
        array.array("B", RAW.tobytes()),
    ],
    ids=["bytes", "bytearray", "memoryview", "memoryview-f4", "memoryview-strided", "array.array"],
)
def test_buffer_takes_any_buffer_protocol_object_where_it_takes_bytes(gl43, data):
    expected = np.asarray(memoryview(data)).tobytes() if not memoryview(data).c_contiguous else bytes(memoryview(data))
    buffer = rd.Buffer(data)
    assert buffer.read().tobytes() == expected
    buffer = rd.Buffer(size=len(expected) + 4)
    buffer.write(data, offset=4)
    assert buffer.read(offset=4).tobytes() == expected


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda b: b.write(np.zeros(5, np.float32), offset=16), ValueError, "run past"),
        (lambda b: b.read(np.float32, count=9), ValueError, "run past"),
        (lambda b: b.read_into(np.zeros(4, np.float32), offset=-4), ValueError, "negative"),
        (lambda b: b.read_into(np.zeros(8, np.float32)[::2]), ValueError, "C-contiguous"),
        (lambda b: b.read(object), ValueError, "no numbers"),
        (lambda b: b.write([1.0, 2.0]), TypeError, "NumPy array"),
        (lambda b: b.bind_base("vertex", 0), ValueError, "'uniform', 'storage'"),
        (lambda b: b.bind_base("uniform", 100000), ValueError, "past this context's"),
    ],
)
def test_buffer_refuses_what_it_cannot_do(gl43, call, error, words):
    buffer = rd.Buffer(np.arange(8, dtype=np.float32))
    with pytest.raises(error, match=words):
        call(buffer)
    np.testing.assert_array_equal(buffer.read(np.float32), np.arange(8))


@pytest.mark.parametrize(
    "args, kwargs", [((), {}), ((np.zeros(2),), {"size": 8}), ((np.zeros(0),), {}), ((), {"size": 0})]
)
def test_buffer_needs_one_of_data_or_a_positive_size(gl43, args, kwargs):
    with pytest.raises((TypeError, ValueError)):
        rd.Buffer(*args, **kwargs)


def test_buffer_of_another_context_is_refused(gl43, egl_window):
    buffer = rd.Buffer(size=16)
    egl_window.Begin()
    with pytest.raises(RuntimeError, match="another Window"):
        buffer.read()


# ---------------------------------------------------------------- compute


def test_compute_shader_fills_a_storage_buffer(gl43):
    program = program_of(COMPUTE=FILL_COMPUTE)
    program.SetInt("u_scale", 3)
    buffer = rd.Buffer(size=256 * 4)
    buffer.bind_base("storage", 0)
    rd.dispatch(program, 256 // 8)
    rd.memory_barrier("buffer_update", "shader_storage")
    np.testing.assert_array_equal(buffer.read(np.uint32), np.arange(256, dtype=np.uint32) * 3 + 1)


def test_dispatch_indirect_reads_its_counts_from_a_buffer(gl43):
    program = program_of(COMPUTE=FILL_COMPUTE)
    program.SetInt("u_scale", 1)
    buffer = rd.Buffer(size=64 * 4)
    buffer.bind_base("storage", 0)
    rd.dispatch_indirect(program, rd.Buffer(np.array([0, 4, 1, 1], np.uint32)), offset=4)
    np.testing.assert_array_equal(buffer.read(np.uint32, count=32), np.arange(32) + 1)
    assert not buffer.read(np.uint32, offset=128).any()


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda p, b: rd.dispatch(p, 1 << 31), "x work groups must be 0 .. "),
        (lambda p, b: rd.dispatch(p, 1, -1), "y work groups"),
        (lambda p, b: rd.dispatch_indirect(p, rd.Buffer(np.array([1, 1 << 31, 1], np.uint32))), "y work groups"),
        (lambda p, b: rd.dispatch_indirect(p, b, offset=2), "multiple of 4"),
        (lambda p, b: rd.memory_barrier("everything"), "unknown kind 'everything'"),
    ],
)
def test_dispatch_checks_counts_against_the_limits(gl43, call, words):
    program = program_of(COMPUTE=FILL_COMPUTE)
    buffer = rd.Buffer(size=64)
    buffer.bind_base("storage", 0)
    with pytest.raises(ValueError, match=words):
        call(program, buffer)


def test_a_block_larger_than_its_buffer_is_refused_naming_both_sizes(gl43):
    program = program_of(COMPUTE=FILL_COMPUTE.replace("uint values[];", "uint values[64];"))
    small = rd.Buffer(size=128)  # a dropped buffer is deleted, and its binding with it
    small.bind_base("storage", 0)
    with pytest.raises(ValueError, match=r"storage block 'Out' \(256 bytes\).*128 bytes"):
        rd.dispatch(program, 8)


# ---------------------------------------------------------------- blocks

BLOCK_VERTEX = """#version 430
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
"""
BLOCK_FRAGMENT = """#version 430
layout(std140) uniform Palette { vec4 left; float split; vec3 unused; vec4 right[2]; mat4 tint; };
out vec4 color;
void main() {
    vec4 base = gl_FragCoord.x < split ? left : right[1];
    color = tint * base + vec4(unused, 0.0) * 0.0;
}
"""


def test_a_uniform_block_from_block_dtype_gives_its_colours(gl43):
    program = program_of(VERTEX=BLOCK_VERTEX, FRAGMENT=BLOCK_FRAGMENT)
    dtype = rd.block_dtype(program, "Palette")
    assert dtype.itemsize == 144 and dtype.fields["right"][1] == 48 and dtype.fields["tint"][0].shape == (4, 4)
    block = np.zeros(1, dtype)
    block["left"] = (1.0, 0.0, 0.0, 1.0)
    block["split"] = SIZE / 4
    block["right"][0, 1] = (0.0, 0.0, 1.0, 1.0)
    tint = np.diag([1.0, 1.0, 0.5, 1.0])
    block["tint"] = tint.T  # GL's column order
    buffer = rd.Buffer(block)
    buffer.bind_base("uniform", 3)
    rd.bind_block(program, "Palette", 3)
    array = quad()
    rd.link_attributes(array, program)
    target = rd.RenderTarget(SIZE, SIZE)
    with target:
        program.Bind()
        rd.draw(array)
    pixels = target.read().astype(float) / 255
    np.testing.assert_allclose(pixels[:, : SIZE // 4], np.broadcast_to(tint @ block["left"][0], (SIZE, SIZE // 4, 4)))
    right = tint @ block["right"][0, 1]
    np.testing.assert_allclose(pixels[:, SIZE // 4 :], np.broadcast_to(right, (SIZE, 3 * SIZE // 4, 4)), atol=1 / 255)


def test_draw_refuses_a_uniform_buffer_smaller_than_the_block(gl43):
    program = program_of(VERTEX=BLOCK_VERTEX, FRAGMENT=BLOCK_FRAGMENT)
    small = rd.Buffer(size=64)
    small.bind_base("uniform", 5)
    rd.bind_block(program, "Palette", 5)
    array = quad()
    rd.link_attributes(array, program)
    program.Bind()
    with pytest.raises(ValueError, match=r"uniform block 'Palette' \(144 bytes\).*64 bytes"):
        rd.draw(array)
    program.Unbind()


def test_unknown_blocks_are_named_with_the_ones_there_are(gl43):
    program = program_of(VERTEX=BLOCK_VERTEX, FRAGMENT=BLOCK_FRAGMENT)
    with pytest.raises(ValueError, match="no active uniform or storage block 'Colours'.*'Palette'"):
        rd.bind_block(program, "Colours", 0)


def test_a_runtime_array_takes_the_length_asked(gl43):
    program = program_of(COMPUTE=FILL_COMPUTE)
    dtype = rd.block_dtype(program, "Out", length=10)
    assert dtype.itemsize == 40 and dtype.fields["values"][0].shape == (10,)


# ---------------------------------------------------------------- programs of any stages

POINT_VERTEX = """#version 430
in vec2 a_point;
void main() { gl_Position = vec4(a_point, 0.0, 1.0); }
"""
SQUARE_GEOMETRY = """#version 430
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform float u_half;
void main() {
    vec4 c = gl_in[0].gl_Position;
    gl_Position = c + vec4(-u_half, -u_half, 0, 0); EmitVertex();
    gl_Position = c + vec4(u_half, -u_half, 0, 0); EmitVertex();
    gl_Position = c + vec4(-u_half, u_half, 0, 0); EmitVertex();
    gl_Position = c + vec4(u_half, u_half, 0, 0); EmitVertex();
    EndPrimitive();
}
"""
WHITE = """#version 430
out vec4 color;
void main() { color = vec4(1.0); }
"""


def point_array(points):
    array = rb.VertexArray()
    layout = rb.BufferLayout([["a_point", rb.ElementType.FLOAT_2, False]])
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.asarray(points, np.float32)))
    return array


def test_a_geometry_program_emits_its_triangles(gl43):
    program = program_of(VERTEX=POINT_VERTEX, GEOMETRY=SQUARE_GEOMETRY, FRAGMENT=WHITE)
    assert program.num_shaders == 3 and program.linked
    program.SetFloat("u_half", 4 / SIZE)  # squares of 4 x 4 pixels
    centres = [(-0.5, -0.5), (0.5, 0.5)]
    array = point_array(centres)
    rd.link_attributes(array, program)
    target = rd.RenderTarget(SIZE, SIZE)
    with target, rd.Query("primitives_generated") as primitives, rd.Query("samples_passed") as samples:
        program.Bind()
        rd.draw(array, rd.Primitive.POINTS)
    assert primitives.result == 2 * len(centres) and samples.result == 16 * len(centres)
    covered = target.read()[:, :, 0] == 255
    expected = np.zeros((SIZE, SIZE), bool)
    expected[22:26, 6:10] = expected[6:10, 22:26] = True  # rows top to bottom
    np.testing.assert_array_equal(covered, expected)


TRIANGLE_EVALUATION = """#version 430
layout(triangles) in;
void main() {
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position
                + gl_TessCoord.z * gl_in[2].gl_Position;
}
"""
QUAD_EVALUATION = """#version 430
layout(quads) in;
void main() {
    vec4 bottom = mix(gl_in[0].gl_Position, gl_in[1].gl_Position, gl_TessCoord.x);
    vec4 top = mix(gl_in[3].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x);
    gl_Position = mix(bottom, top, gl_TessCoord.y);
}
"""
# Four patch vertices, levels of 3: the quad is cut into 3 x 3 cells.
QUAD_CONTROL = """#version 430
layout(vertices = 4) out;
void main() {
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = gl_TessLevelOuter[3] = 3.0;
    gl_TessLevelInner[0] = gl_TessLevelInner[1] = 3.0;
}
"""
QUAD_CORNERS = [(-0.75, -0.5), (0.5, -0.5), (0.5, 0.75), (-0.75, 0.75)]

PATCHES = {
    "triangle": ({"TESSELLATION_EVALUATION": TRIANGLE_EVALUATION}, 3, QUAD_CORNERS[:3], rd.Primitive.TRIANGLES, 1),
    "quad": ({"TESSELLATION_EVALUATION": QUAD_EVALUATION}, 4, QUAD_CORNERS, rd.Primitive.TRIANGLE_FAN, 2),
    "quad, levels 3": (
        {"TESSELLATION_CONTROL": QUAD_CONTROL, "TESSELLATION_EVALUATION": QUAD_EVALUATION},
        4,
        QUAD_CORNERS,
        rd.Primitive.TRIANGLE_FAN,
        18,
    ),
}


def draw_patch(array, vertices, via):
    if via == "draw":
        rd.draw(array, rd.Primitive.PATCHES)
    else:
        command = np.zeros(1, rd.DRAW_ARRAYS_COMMAND)
        command["count"], command["instance_count"] = vertices, 1
        rd.draw_indirect(array, rd.Primitive.PATCHES, command)


@pytest.mark.parametrize("via", ["draw", "draw_indirect"])
@pytest.mark.parametrize("case", list(PATCHES))
def test_a_tessellated_patch_covers_the_shape_its_vertices_outline(gl43, case, via):
    stages, patch_vertices, corners, plain_primitive, triangles = PATCHES[case]
    tessellated = program_of(VERTEX=POINT_VERTEX, **stages, FRAGMENT=WHITE)
    plain = program_of(VERTEX=POINT_VERTEX, FRAGMENT=WHITE)
    array = point_array(corners)
    rd.link_attributes(array, tessellated)
    target = rd.RenderTarget(SIZE, SIZE)
    try:
        rd.set_patch_vertices(patch_vertices)
        with target, rd.Query("primitives_generated") as primitives:
            tessellated.Bind()
            draw_patch(array, len(corners), via)
        patched = target.read()
    finally:
        rd.set_patch_vertices(3)  # GL's default, for the tests after this one
    with target:
        plain.Bind()
        rd.draw(array, plain_primitive)
    expected = target.read()
    assert primitives.result == triangles
    assert 0.1 < (expected[..., 0] == 255).mean() < 0.9
    np.testing.assert_array_equal(patched, expected)


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: rd.set_patch_vertices(0), r"a patch has 1 \.\. \d+ vertices .*GL_MAX_PATCH_VERTICES.*got 0"),
        (lambda: rd.set_patch_vertices(1 << 20), r"GL_MAX_PATCH_VERTICES\), got 1048576"),
        (lambda: rd.draw(point_array(QUAD_CORNERS[:3]), rd.Primitive.PATCHES), "TESSELLATION_EVALUATION stage"),
    ],
)
def test_patches_need_a_tessellation_program_and_a_patch_size_in_range(gl43, call, words):
    program_of(VERTEX=POINT_VERTEX, FRAGMENT=WHITE).Bind()
    with pytest.raises(ValueError, match=words):
        call()


def test_a_samples_passed_query_counts_the_covered_pixels(gl43):
    program = rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)
    # 12 x 8 pixels: pixel edges at -1 + k / 16
    array = quad(x1=-1.0 + 12 / 16, y1=-1.0 + 8 / 16)
    rd.link_attributes(array, program)
    target = rd.RenderTarget(SIZE, SIZE)
    query = rd.Query("samples_passed")
    with target:
        program.Bind()
        with query:
            rd.draw(array)
    assert query.result == 96 and query.available


def test_transform_feedback_captures_the_named_varyings(gl43):
    source = """#version 430
in vec2 a_point;
out float doubled;
out vec2 swapped;
void main() { doubled = a_point.x * 2.0; swapped = a_point.yx; gl_Position = vec4(0.0); }
"""
    program = rd.link_program(shader("VERTEX", source), varyings=["doubled", "swapped"])
    points = np.array([[1, 2], [3, 4], [5, 6]], np.float32)
    array = point_array(points)
    rd.link_attributes(array, program)
    captured = rd.Buffer(size=points.shape[0] * 12)
    program.Bind()
    with rd.Query("transform_feedback_primitives_written") as written:
        with rd.capture(captured, rd.Primitive.POINTS, discard=True):
            rd.draw(array, rd.Primitive.POINTS)
    program.Unbind()
    assert written.result == 3
    np.testing.assert_array_equal(
        captured.read(np.float32).reshape(3, 3), np.column_stack([points[:, 0] * 2, points[:, ::-1]])
    )


def test_separate_varyings_go_to_one_buffer_each(gl43):
    source = """#version 430
in vec2 a_point;
out float x;
out float y;
void main() { x = a_point.x; y = a_point.y; gl_Position = vec4(0.0); }
"""
    program = rd.link_program(shader("VERTEX", source), varyings=["x", "y"], interleaved=False)
    array = point_array([[1, 2], [3, 4]])
    rd.link_attributes(array, program)
    xs, ys = rd.Buffer(size=8), rd.Buffer(size=8)
    program.Bind()
    with pytest.raises(ValueError, match="give 2 buffer"):
        with rd.capture(xs):
            pass
    with rd.capture([xs, ys], discard=True):
        rd.draw(array, rd.Primitive.POINTS)
    program.Unbind()
    np.testing.assert_array_equal(xs.read(np.float32), [1, 3])
    np.testing.assert_array_equal(ys.read(np.float32), [2, 4])


DOUBLING_VERTEX = """#version 430
in vec2 a_point;
out float doubled;
void main() { doubled = a_point.x * 2.0; gl_Position = vec4(0.0); }
"""


@pytest.mark.parametrize(
    "draw",
    [
        lambda array: rd.draw(array, rd.Primitive.TRIANGLES),
        lambda array: rd.draw(array, rd.Primitive.LINE_STRIP, count=2),
        lambda array: rd.draw_indirect(array, rd.Primitive.LINES, np.array([(2, 1, 0, 0)], rd.DRAW_ARRAYS_COMMAND)),
    ],
)
def test_a_draw_of_another_primitive_inside_a_capture_is_refused(gl43, draw):
    program = rd.link_program(shader("VERTEX", DOUBLING_VERTEX), varyings=["doubled"])
    array = point_array([[1, 2], [3, 4], [5, 6]])
    rd.link_attributes(array, program)
    captured = rd.Buffer(np.full(3, -1, np.float32))
    program.Bind()
    with rd.capture(captured, rd.Primitive.POINTS, discard=True):
        with pytest.raises(ValueError, match=r"inside capture\(POINTS\) captures nothing"):
            draw(array)
        rd.draw(array, rd.Primitive.POINTS)  # the capture goes on
    program.Unbind()
    np.testing.assert_array_equal(captured.read(np.float32), [2, 6, 10])


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: rd.memory_barrier(5), "memory_barrier: each kind must be a str, not int"),
        (lambda: rd.memory_barrier(b"all"), "memory_barrier: each kind must be a str, not bytes"),
        (lambda: rd.capture(5), "capture: buffers must be a renderer_draw.Buffer or a sequence of them, not int"),
        (lambda: rd.capture(["x"]), "capture: buffers must be a renderer_draw.Buffer or a sequence of them, not list"),
        (lambda: rd.link_program(5), "link_program: each shader must be a renderer_bindings.Shader, not int"),
        (lambda: rd.current(5), r"renderer_draw.current\(\) takes a renderer_bindings.Window, got int"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "wrap", 5), "wrap must be a mode name or a sequence"),
    ],
)
def test_wrong_types_are_refused_with_what_was_expected(gl43, call, words):
    with pytest.raises(TypeError, match=words):
        call()


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: rd.RenderTarget(2, 2, color_format="\ud800"), "RenderTarget color_format is not text UTF-8"),
        (lambda: rd.RenderTarget(2, 2, depth="\ud800"), "RenderTarget depth is not text UTF-8 can encode"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "wrap", "\ud800"), "wrap is not text UTF-8 can encode"),
        (lambda: rd.memory_barrier("\ud800"), "memory_barrier: a kind is not text UTF-8 can encode"),
    ],
)
def test_text_utf8_cannot_encode_is_refused_naming_the_argument(gl43, call, words):
    with pytest.raises(ValueError, match=words):
        call()


@pytest.mark.parametrize(
    "stages, error, words",
    [
        ({}, ValueError, "at least one"),
        ({"COMPUTE": FILL_COMPUTE, "VERTEX": POINT_VERTEX}, ValueError, "alone"),
        ({"FRAGMENT": WHITE}, ValueError, "needs a VERTEX"),
        ({"VERTEX": POINT_VERTEX, "FRAGMENT": "#version 430\nvoid main() { broken }"}, ValueError, "did not compile"),
        (
            {
                "VERTEX": POINT_VERTEX,
                "FRAGMENT": "#version 430\nin vec3 nowhere;\nout vec4 c;\nvoid main() { c = vec4(nowhere, 1.0); }",
            },
            RuntimeError,
            "failed to link",
        ),
    ],
)
def test_link_program_refuses_what_cannot_link(gl43, stages, error, words):
    with pytest.raises(error, match=words):
        program_of(**stages)


def test_a_stage_twice_is_refused(gl43):
    vertex = shader("VERTEX", POINT_VERTEX)
    with pytest.raises(ValueError, match="two VERTEX shaders"):
        rd.link_program(vertex, vertex)


NEWER_FEATURES = [
    ("rd.link_program(rb.Shader('c', rb.ShaderType.COMPUTE, COMPUTE))", "4.3"),
    ("rd.Buffer(size=16).bind_base('storage', 0)", "4.3"),
    ("rd.multi_draw_indirect(rb.VertexArray(), rd.Primitive.POINTS, np.zeros((1, 4), np.uint32))", "4.3"),
    ("rd.draw_indirect(rb.VertexArray(), rd.Primitive.POINTS, np.zeros((1, 4), np.uint32))", "4.0"),
    ("rd.set_patch_vertices(4)", "4.0"),
]


def test_a_3_3_driver_refuses_newer_features_naming_the_version():
    """What a context may do follows the version its driver gave; Mesa can be made to give 3.3."""
    calls = "\n".join(
        f"try:\n    {call}\nexcept RuntimeError as error:\n    print(error)\nelse:\n    print('no error')"
        for call, _ in NEWER_FEATURES
    )
    result = run_python(
        "import os\nos.environ['MESA_GL_VERSION_OVERRIDE'] = '3.3'\n"
        "import numpy as np\nimport renderer_bindings as rb\nimport renderer_draw as rd\n"
        f"COMPUTE = {FILL_COMPUTE.replace('430', '330')!r}\n"
        "window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)\nwindow.Begin()\n" + calls
    )
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == len(NEWER_FEATURES)
    for line, (_, version) in zip(lines, NEWER_FEATURES):
        assert f"needs OpenGL {version}, and the driver gives OpenGL 3.3" in line


# ---------------------------------------------------------------- queries


def test_queries_run_one_of_a_kind_at_a_time(gl43):
    first, second = rd.Query("time_elapsed"), rd.Query("time_elapsed")
    with pytest.raises(RuntimeError, match="not run yet"):
        first.result
    with first:
        with pytest.raises(RuntimeError, match="another 'time_elapsed' query is running"):
            second.begin()
        with pytest.raises(RuntimeError, match="still running"):
            first.result
    assert first.result >= 0
    before = rd.timestamp()
    assert rd.timestamp() >= before > 0
    with pytest.raises(ValueError, match="'time_elapsed', 'samples_passed'"):
        rd.Query("occlusion")


# ---------------------------------------------------------------- indirect draws

INDEXED_VERTEX = """#version 430
in vec2 a_point;
in int a_object;
layout(std430, binding = 1) buffer Offsets { vec2 offsets[]; };
void main() { gl_Position = vec4(a_point + offsets[a_object], 0.0, 1.0); }
"""


def objects_array(objects, indices=None):
    """A 2 x 2 pixel square per object, an object index per instance; `indices` an IndexBuffer for the square."""
    s = 4 / SIZE  # two pixels
    square = np.array([[0, 0], [s, 0], [s, s], [0, s]], np.float32)
    array = rb.VertexArray()
    array.AddVertexBuffer(
        rb.VertexBuffer(rb.BufferLayout([["a_point", rb.ElementType.FLOAT_2, False]]), rb.BufferUsage.STATIC, square)
    )
    ids = rb.VertexBuffer(
        rb.BufferLayout([["a_object", rb.ElementType.INT_1, False]]),
        rb.BufferUsage.STATIC,
        np.arange(objects, dtype=np.int32).view(np.float32),
    )
    array.AddVertexBuffer(ids, True)
    array.SetIndexBuffer(indices or rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 0, 2, 3], np.uint32)))
    return array


def commands_for(objects):
    commands = np.zeros(objects, rd.DRAW_ELEMENTS_COMMAND)
    commands["count"] = 6
    commands["instance_count"] = 1
    commands["base_instance"] = np.arange(objects)
    return commands


def test_multi_draw_indirect_draws_every_object_in_one_call(gl43):
    program = program_of(VERTEX=INDEXED_VERTEX, FRAGMENT=WHITE)
    cells = np.array([(x, y) for y in range(0, SIZE, 4) for x in range(0, SIZE, 4) if (x + y) % 8 == 0])
    offsets = (cells * 2 / SIZE - 1).astype(np.float32)
    placed = rd.Buffer(offsets)
    placed.bind_base("storage", 1)
    array = objects_array(len(cells))
    rd.link_attributes(array, program)
    target = rd.RenderTarget(SIZE, SIZE)
    with target:
        program.Bind()
        rd.multi_draw_indirect(array, rd.Primitive.TRIANGLES, commands_for(len(cells)))
    expected = np.zeros((SIZE, SIZE), bool)
    for x, y in cells:
        expected[SIZE - y - 2 : SIZE - y, x : x + 2] = True
    np.testing.assert_array_equal(target.read()[:, :, 0] == 255, expected)


def test_commands_can_come_from_a_buffer(gl43):
    program = program_of(VERTEX=INDEXED_VERTEX, FRAGMENT=WHITE)
    offsets = rd.Buffer(np.zeros((4, 2), np.float32))
    offsets.bind_base("storage", 1)
    array = objects_array(4)
    rd.link_attributes(array, program)
    target = rd.RenderTarget(SIZE, SIZE)
    with target, rd.Query("samples_passed") as samples:
        program.Bind()
        rd.draw_indirect(array, rd.Primitive.TRIANGLES, rd.Buffer(commands_for(4)), offset=20)
    assert samples.result == 4


@pytest.mark.parametrize(
    "field, value, words",
    [
        ("first_index", 1, "reads indices 1 .. 6 of an index buffer of 6"),
        ("base_vertex", 1, r"reads vertex 4 \(largest index 3 \+ base_vertex 1\)"),
        ("base_vertex", -1, "negative base_vertex"),
        ("base_instance", 4, "instances 4 .. 4, but a per-instance vertex buffer holds data for 0 instances"),
        ("instance_count", 2, "instances 3 .. 4"),
    ],
)
@pytest.mark.parametrize("source", ["array", "buffer"])
def test_commands_reading_past_a_buffer_are_refused_before_any_gl_call(gl43, field, value, words, source):
    program = program_of(VERTEX=INDEXED_VERTEX, FRAGMENT=WHITE)
    offsets = rd.Buffer(np.zeros((4, 2), np.float32))
    offsets.bind_base("storage", 1)
    array = objects_array(4)
    rd.link_attributes(array, program)
    commands = commands_for(4)
    commands[3][field] = value
    target = rd.RenderTarget(SIZE, SIZE)
    with target, rd.Query("samples_passed") as samples:
        program.Bind()
        with pytest.raises(ValueError, match="command 3 .*" + words):
            rd.multi_draw_indirect(
                array, rd.Primitive.TRIANGLES, commands if source == "array" else rd.Buffer(commands)
            )
    assert samples.result == 0  # not even the valid commands were drawn


@pytest.mark.parametrize("instances, drawn", [(2, True), (3, False)])
def test_a_divisor_is_counted_from_each_commands_base_instance(gl43, instances, drawn):
    program = program_of(VERTEX=INDEXED_VERTEX, FRAGMENT=WHITE)
    offsets = rd.Buffer(np.zeros((4, 2), np.float32))
    offsets.bind_base("storage", 1)
    array = objects_array(4)
    rd.link_attributes(array, program)
    # Two object indices, each for two instances: from base_instance 1, instances 1 and 2 read record 1, 3 reads 2.
    rd.link_buffer(array, rd.Buffer(np.arange(2, dtype=np.int32)), program, [("a_object", "i4")], divisor=2)
    command = commands_for(1)
    command["base_instance"], command["instance_count"] = 1, instances
    with rd.RenderTarget(SIZE, SIZE):
        program.Bind()
        if drawn:
            rd.draw_indirect(array, rd.Primitive.TRIANGLES, command)
        else:
            with pytest.raises(
                ValueError, match="instances 1 .. 3, but .* holds data for 2 instances from base_instance 1"
            ):
                rd.draw_indirect(array, rd.Primitive.TRIANGLES, command)


def test_command_arrays_of_the_wrong_form_are_refused(gl43):
    array = objects_array(1)
    with pytest.raises(ValueError, match="DRAW_ELEMENTS_COMMAND"):
        rd.multi_draw_indirect(array, rd.Primitive.TRIANGLES, np.zeros(1, rd.DRAW_ARRAYS_COMMAND))
    with pytest.raises(ValueError, match="draws one command"):
        rd.draw_indirect(array, rd.Primitive.TRIANGLES, commands_for(2))


def placed_objects(objects, indices=None):
    """The indexed program with its object offsets bound (all at the centre) and an array of `objects`."""
    program = program_of(VERTEX=INDEXED_VERTEX, FRAGMENT=WHITE)
    offsets = rd.Buffer(np.zeros((max(objects, 4), 2), np.float32))  # the block reads at least 16 bytes
    offsets.bind_base("storage", 1)
    array = objects_array(objects, indices)
    rd.link_attributes(array, program)
    return program, array, offsets


INDIRECT_CALLS = [
    ("draw_indirect", "array"),
    ("draw_indirect", "buffer"),
    ("multi_draw_indirect", "array"),
    ("multi_draw_indirect", "buffer"),
]


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.uint32])
@pytest.mark.parametrize("call, source", INDIRECT_CALLS)
def test_indirect_draws_read_indices_of_the_buffers_own_type(gl43, dtype, call, source):
    # A first index past the start checks the byte offset GL works out from the type too.
    indices = rd.IndexBuffer(np.array([3, 3, 0, 1, 2, 0, 2, 3], dtype))
    program, array, kept = placed_objects(1, indices)
    command = commands_for(1)
    command["first_index"] = 2
    with rd.RenderTarget(SIZE, SIZE), rd.Query("samples_passed") as samples:
        program.Bind()
        getattr(rd, call)(array, rd.Primitive.TRIANGLES, command if source == "array" else rd.Buffer(command))
    assert samples.result == 4


@pytest.mark.parametrize("replace", ["another index buffer bound", "index buffer unbound"])
@pytest.mark.parametrize("call, source", INDIRECT_CALLS)
def test_indirect_draws_refuse_an_element_buffer_replaced_behind_the_array(gl43, replace, call, source):
    program, array, kept = placed_objects(1)
    other = rd.IndexBuffer(np.full(6, 200, np.uint32))
    array.Bind()
    other.Bind() if replace == "another index buffer bound" else other.Unbind()
    command = commands_for(1)
    with rd.RenderTarget(SIZE, SIZE), rd.Query("samples_passed") as samples:
        program.Bind()
        with pytest.raises(
            ValueError, match=f"{call}: the vertex array's element buffer in OpenGL is .*SetIndexBuffer"
        ):
            getattr(rd, call)(array, rd.Primitive.TRIANGLES, command if source == "array" else rd.Buffer(command))
        with pytest.raises(ValueError, match="draw: the vertex array's element buffer"):
            rd.draw(array)  # the same check, the same answer
    array.Unbind()
    assert samples.result == 0


SQUARE_ELSEWHERE = """#version 430
layout(location = 4) in int a_object;
layout(location = 6) in vec2 a_point;
layout(std430, binding = 1) buffer Offsets { vec2 offsets[]; };
void main() { gl_Position = vec4(a_point + offsets[a_object], 0.0, 1.0); }
"""
SQUARE_UNFED = """#version 430
in vec2 a_point;
in vec3 a_tint;
void main() { gl_Position = vec4(a_point + a_tint.xy, 0.0, 1.0); }
"""


@pytest.mark.parametrize("call, source", INDIRECT_CALLS)
def test_indirect_draws_follow_the_bound_program(gl43, call, source):
    program, array, kept = placed_objects(1)
    elsewhere = program_of(VERTEX=SQUARE_ELSEWHERE, FRAGMENT=WHITE)
    unfed = program_of(VERTEX=SQUARE_UNFED, FRAGMENT=WHITE)
    command = commands_for(1)
    commands = command if source == "array" else rd.Buffer(command)
    for drawn in (program, elsewhere, program):
        with rd.RenderTarget(SIZE, SIZE), rd.Query("samples_passed") as samples:
            drawn.Bind()
            getattr(rd, call)(array, rd.Primitive.TRIANGLES, commands)
        assert samples.result == 4
    with rd.RenderTarget(SIZE, SIZE), rd.Query("samples_passed") as samples:
        unfed.Bind()
        with pytest.raises(ValueError, match=f"{call}: the vertex array does not feed the vec3 input 'a_tint'"):
            getattr(rd, call)(array, rd.Primitive.TRIANGLES, commands)
    assert samples.result == 0


POSITION_VERTEX = """#version 430
in vec2 in_pos;
void main() { gl_Position = vec4(in_pos, 0.0, 1.0); }
"""


def packed_meshes():
    """A quad (vertices 0 .. 3, indices up to 3) and a triangle (vertices 4 .. 6, its own indices 0 .. 2) in one
    vertex array, as meshes are packed for a multi-draw: each command draws its mesh from its base vertex."""
    quad_corners = [(-1, -1), (0, -1), (0, 0), (-1, 0)]
    triangle = [(0, 0), (1, 0), (1, 1)]
    vertices = np.array(quad_corners + triangle, np.float32)
    indices = np.array([0, 1, 2, 0, 2, 3, 0, 1, 2], np.uint32)
    program = program_of(VERTEX=POSITION_VERTEX, FRAGMENT=WHITE)
    return program, rd.vertex_array(program, [(vertices, "2f", "in_pos")], index_buffer=indices)


@pytest.mark.parametrize("source", ["array", "buffer"])
@pytest.mark.parametrize(
    "base_vertex, accepted",
    [(4, True), (5, False)],  # the triangle's largest index 2 + 4 = vertex 6 of 7; + 5 reads vertex 7
)
def test_each_command_is_checked_with_the_largest_index_of_its_own_range(gl43, source, base_vertex, accepted):
    program, array = packed_meshes()
    commands = np.zeros(2, rd.DRAW_ELEMENTS_COMMAND)
    commands["count"] = (6, 3)
    commands["first_index"] = (0, 6)
    commands["base_vertex"] = (0, base_vertex)
    commands["instance_count"] = 1
    given = commands if source == "array" else rd.Buffer(commands)
    with rd.RenderTarget(SIZE, SIZE) as target, rd.Query("samples_passed") as samples:
        program.Bind()
        if accepted:
            rd.multi_draw_indirect(array, rd.Primitive.TRIANGLES, given)
        else:
            with pytest.raises(ValueError, match=r"reads vertex 7 \(largest index 2 \+ base_vertex 5\)"):
                rd.multi_draw_indirect(array, rd.Primitive.TRIANGLES, given)
    assert (samples.result > 0) == accepted
    if accepted:
        pixels = target.read()[:, :, 0]
        assert pixels[SIZE - 1, 0] == 255 and pixels[0, SIZE - 1] == 255  # the quad's corner and the triangle's


@pytest.mark.parametrize("first, count, accepted", [(6, 3, True), (0, 9, False)])
def test_a_draw_of_part_of_the_indices_is_checked_against_that_part(gl43, first, count, accepted):
    # Three vertices: the triangle's indices (6 .. 8) read them all, the quad's index 3 reads past them.
    program = program_of(VERTEX=POSITION_VERTEX, FRAGMENT=WHITE)
    indices = np.array([0, 1, 2, 0, 2, 3, 0, 1, 2], np.uint32)
    array = rd.vertex_array(program, [(np.zeros((3, 2), np.float32), "2f", "in_pos")], index_buffer=indices)
    with rd.RenderTarget(SIZE, SIZE):
        program.Bind()
        if accepted:
            rd.draw(array, first=first, count=count)
        else:
            with pytest.raises(ValueError, match="holds index 3, but the vertex buffers hold 3 vertices"):
                rd.draw(array, first=first, count=count)


@pytest.mark.parametrize("kind", ["storage", "shader_storage"])
def test_storage_names_are_accepted_alike(gl, kind):
    buffer = rd.Buffer(size=16)
    buffer.bind_base(kind, 5)
    rd.memory_barrier(kind)
    assert gl.glGetIntegeri_v(gl.GL_SHADER_STORAGE_BUFFER_BINDING, 5) == buffer.opengl_id

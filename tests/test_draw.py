"""renderer_draw's draw step, checked with real pixels read back from render targets.

Expected colours are computed from each scene's inputs. The scene of the first test runs in a child
process that cannot import PyOpenGL or ctypes: a frame needs nothing beyond the two modules.
"""

import json
import pickle

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_isolated, run_python
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX, WITHOUT_OTHER_GL

SIZE = 32
TOLERANCE = 2  # levels out of 255


# The scene of the first test, shared with the child process that draws it.
SCENE = r'''
import numpy as np
import renderer_bindings as rb
import renderer_draw as rd

# No layout(location): the attributes are found by name after link_attributes.
VERTEX = """#version 330 core
in float a_which;
in vec2 a_uv;
in vec3 a_position;
out vec2 v_uv;
out float v_which;
void main() {
    v_uv = a_uv;
    v_which = a_which;
    gl_Position = vec4(a_position, 1.0);
}
"""
FRAGMENT = """#version 330 core
in vec2 v_uv;
in float v_which;
uniform sampler2D u_first;
uniform sampler2D u_second;
out vec4 color;
void main() { color = mix(texture(u_first, v_uv), texture(u_second, v_uv), v_which); }
"""
FIRST = np.array([[[200, 40, 0, 255], [0, 180, 0, 255]],
                  [[90, 90, 0, 255], [250, 0, 0, 255]]], np.uint8)
SECOND = np.full((2, 2, 4), (0, 0, 255, 255), np.uint8)


def nearest(texture):
    texture.min_filter = rb.TextureFilter.NEAREST
    texture.mag_filter = rb.TextureFilter.NEAREST
    return texture


def draw_scene(samples, depth_test):
    target = rd.RenderTarget(256, 256, samples=samples)
    program = rb.Program("scene", VERTEX, FRAGMENT)
    # The layout's order differs from the shader's declarations on purpose.
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False],
                              ["a_uv", rb.ElementType.FLOAT_2, False],
                              ["a_which", rb.ElementType.FLOAT_1, False]])
    vertices = np.array([
        # the near triangle, lower left half of the target, second texture
        [-1, -1, -0.5, 0, 0, 1], [1, -1, -0.5, 1, 0, 1], [-1, 1, -0.5, 0, 1, 1],
        # the far quad over the whole target, first texture
        [-1, -1, 0.5, 0, 0, 0], [1, -1, 0.5, 1, 0, 0], [1, 1, 0.5, 1, 1, 0], [-1, 1, 0.5, 0, 1, 0],
    ], np.float32)
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, vertices))
    # The near triangle first: only the depth test keeps it in front of the quad drawn after it.
    vertex_array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2, 3, 4, 5, 3, 5, 6], np.uint32)))
    rd.link_attributes(vertex_array, program)
    first = nearest(rb.Texture(rb.TextureData(FIRST)))
    second = nearest(rb.Texture(rb.TextureData(SECOND)))

    with target:
        rd.set_depth_test(depth_test)
        program.Bind()
        program.SetInt("u_first", 0)
        program.SetInt("u_second", 1)
        rd.bind_texture(first, 0)
        rd.bind_texture(second, 1)
        rd.draw(vertex_array)
        rd.set_depth_test(False)
    return target.read()
'''


def texel(image, u, v):
    """The texel nearest sampling picks at (u, v); row 0 of the image is at v = 0."""
    height, width = image.shape[:2]
    return image[min(int(v * height), height - 1), min(int(u * width), width - 1)].astype(int)


@pytest.fixture(scope="module")
def scene(tmp_path_factory):
    folder = tmp_path_factory.mktemp("scene")
    run_isolated(
        WITHOUT_OTHER_GL
        + SCENE
        + f"""
import sys
assert not any(name.split(".")[0] in ("OpenGL", "ctypes") for name in sys.modules), sorted(sys.modules)
window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
folder = {str(folder)!r}
np.save(folder + "/msaa.npy", draw_scene(4, True))
np.save(folder + "/aliased.npy", draw_scene(0, True))
np.save(folder + "/no_depth.npy", draw_scene(4, False))
"""
    )
    namespace = {}
    exec(SCENE.split("def nearest")[0], namespace)  # the textures, for the expected colours
    return {name: np.load(folder / f"{name}.npy").astype(int) for name in ("msaa", "aliased", "no_depth")} | {
        "first": namespace["FIRST"],
        "second": namespace["SECOND"],
    }


def screen_uv(row, column, size=256):
    """Texture coordinates of the quad at a pixel given top-down; v = 0 at the bottom edge."""
    return (column + 0.5) / size, 1 - (row + 0.5) / size


@pytest.mark.parametrize("row, column", [(20, 200), (100, 230), (30, 60), (200, 240)])
def test_far_quad_shows_the_first_texture_where_the_near_triangle_is_not(scene, row, column):
    assert column > row + 1  # upper right of the diagonal (row 0 is the top)
    expected = texel(scene["first"], *screen_uv(row, column))
    assert np.abs(scene["msaa"][row, column] - expected).max() <= TOLERANCE


@pytest.mark.parametrize("row, column", [(250, 10), (200, 100), (140, 130)])
def test_nearer_triangle_wins_with_the_second_texture(scene, row, column):
    assert row > column + 1  # lower left of the diagonal
    assert np.abs(scene["msaa"][row, column] - scene["second"][0, 0]).max() <= TOLERANCE
    # Without the depth test, the quad drawn after it covers it.
    expected = texel(scene["first"], *screen_uv(row, column))
    assert np.abs(scene["no_depth"][row, column] - expected).max() <= TOLERANCE


def test_multisampling_smooths_the_diagonal_edge(scene):
    def blended(pixels):
        # Pixels on the diagonal edge whose blue lies strictly between the quad's (0) and the triangle's (255).
        diagonal = [pixels[row, row + offset, 2] for row in range(256) for offset in (-1, 0, 1)
                    if 0 <= row + offset < 256]  # fmt: skip
        return sum(TOLERANCE * 4 < blue < 255 - TOLERANCE * 4 for blue in diagonal)

    assert blended(scene["msaa"]) > 128
    assert blended(scene["aliased"]) == 0


# ---------------------------------------------------------------- helpers for the other scenes


def flat_program():
    program = rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT)
    assert program.linked, rd.info_log(program)
    return program


def vertex_array(vertices, indices=None, layout=None, instanced=None):
    layout = layout or rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]])
    array = rb.VertexArray()
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.asarray(vertices, np.float32)))
    if instanced is not None:
        instance_layout = rb.BufferLayout([["a_offset", rb.ElementType.FLOAT_2, False]])
        array.AddVertexBuffer(rb.VertexBuffer(instance_layout, rb.BufferUsage.STATIC, instanced), True)
    if indices is not None:
        array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.asarray(indices, np.uint32)))
    return array


FULL_QUAD = [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]]
QUAD_INDICES = [0, 1, 2, 0, 2, 3]
RED, BLUE = (1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)


@pytest.fixture
def target(egl_window):
    egl_window.Begin()
    target = rd.RenderTarget(SIZE, SIZE)
    target.clear_color = [0.0, 0.0, 0.0, 1.0]
    return target


def covered(pixels):
    """Fraction of pixels that are not the black clear colour."""
    return float((pixels[..., :3].max(axis=2) > 0).mean())


def bind_flat(program, array, color=RED):
    """Binds the flat `program` with `color` and links `array` to its inputs."""
    program.Bind()
    program.SetVec4("u_color", np.array(color, np.float32))
    rd.link_attributes(array, program)


def draw_flat(target, array, color=RED, **options):
    program = flat_program()
    with target:
        bind_flat(program, array, color)
        rd.draw(array, **options)
    return target.read().astype(int)


# ---------------------------------------------------------------- draw()


@pytest.mark.parametrize("member", list(rd.Primitive.__members__.values()))
def test_primitive_members_survive_pickling(member):
    for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
        clone = pickle.loads(pickle.dumps(member, protocol))
        assert type(clone) is rd.Primitive and clone == member and clone.name == member.name


def test_classes_refuse_bare_new_and_none_as_self():
    with pytest.raises(TypeError, match="RenderTarget cannot be made by __new__ alone"):
        rd.RenderTarget.__new__(rd.RenderTarget)
    with pytest.raises(TypeError):
        rd.RenderTarget.read(None)
    with pytest.raises(TypeError):
        rd.RenderTarget.read_into(None, None)


@pytest.mark.parametrize(
    "primitive, vertices, expected",
    [
        (rd.Primitive.TRIANGLES, FULL_QUAD[:3], 0.5),
        (rd.Primitive.TRIANGLE_FAN, FULL_QUAD, 1.0),
        (rd.Primitive.TRIANGLE_STRIP, [FULL_QUAD[i] for i in (0, 1, 3, 2)], 1.0),
        (rd.Primitive.LINES, [[-1, 0.01, 0], [1, 0.01, 0]], 1 / SIZE),
        (rd.Primitive.LINE_STRIP, [[-1, 0.01, 0], [1, 0.01, 0], [1, 0.99, 0]], 2 / SIZE),
        (rd.Primitive.POINTS, [[-0.49, 0.51, 0], [0.51, -0.49, 0]], 2 / SIZE**2),
    ],
)
def test_each_primitive_covers_its_area(target, primitive, vertices, expected):
    pixels = draw_flat(target, vertex_array(vertices), primitive=primitive)
    assert covered(pixels) == pytest.approx(expected, abs=1.5 / SIZE)


def test_count_and_first_select_indices_and_vertices(target):
    indexed = vertex_array(FULL_QUAD, QUAD_INDICES)
    assert covered(draw_flat(target, indexed, count=3)) == pytest.approx(0.5, abs=0.05)
    assert covered(draw_flat(target, indexed, first=3)) == pytest.approx(0.5, abs=0.05)
    assert covered(draw_flat(target, indexed, count=0)) == 0
    plain = vertex_array(FULL_QUAD + FULL_QUAD[:1])
    assert covered(draw_flat(target, plain, count=3, first=1)) == pytest.approx(0.5, abs=0.05)
    assert covered(draw_flat(target, plain, primitive=rd.Primitive.TRIANGLE_FAN, count=4, first=1)) == 1.0


def test_instances_read_their_own_offsets(target):
    program = rb.Program(
        "instanced",
        "#version 330 core\nin vec3 a_position;\nin vec2 a_offset;\n"
        "void main() { gl_Position = vec4(a_position.xy * 0.25 + a_offset, 0.0, 1.0); }\n",
        FLAT_FRAGMENT,
    )
    offsets = np.array([[-0.5, -0.5], [0.5, 0.5]], np.float32)
    array = vertex_array(FULL_QUAD, QUAD_INDICES, instanced=offsets)
    rd.link_attributes(array, program)
    with target:
        program.Bind()
        program.SetVec4("u_color", np.array(RED, np.float32))
        rd.draw(array, instances=2)
    pixels = target.read()
    # Row 0 is the top: the second instance is upper right, the first lower left.
    assert pixels[8, 24, 0] == 255 and pixels[24, 8, 0] == 255
    assert pixels[8, 8, 0] == 0 and pixels[24, 24, 0] == 0
    with pytest.raises(ValueError, match="3 instances, but a per-instance vertex buffer holds data for 2"):
        rd.draw(array, instances=3)


def test_draw_without_vertex_buffers_takes_an_explicit_count(target):
    program = rb.Program(
        "no_buffers",
        "#version 330 core\nvoid main() {\n"
        "    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 4.0 - 1.0;\n"
        "    gl_Position = vec4(corner, 0.0, 1.0);\n}\n",
        FLAT_FRAGMENT,
    )
    empty = rb.VertexArray()
    with target:
        program.Bind()
        program.SetVec4("u_color", np.array(BLUE, np.float32))
        with pytest.raises(ValueError, match="give count"):
            rd.draw(empty)
        rd.draw(empty, count=3)
    assert covered(target.read()) == 1.0


def test_draw_takes_keywords_and_positions_alike(target):
    array = vertex_array(FULL_QUAD, QUAD_INDICES)
    by_keyword = draw_flat(target, array, primitive=rd.Primitive.TRIANGLES, count=3, first=0, instances=1)
    by_position = draw_flat(target, array)
    assert covered(by_keyword) == pytest.approx(0.5, abs=0.05) and covered(by_position) == 1.0
    with pytest.raises(TypeError):
        rd.draw(array, colour=1)
    with pytest.raises(TypeError):
        rd.draw(None)


# ---------------------------------------------------------------- bad draws change nothing


def wrapped_index_array():
    # -1 as uint32 is 4294967295: the forced cast wraps it, the draw must refuse it.
    return vertex_array(FULL_QUAD, np.array([0, 1, -1], np.int64).astype(np.uint32))


@pytest.mark.parametrize(
    "make, options, message",
    [
        (lambda: vertex_array(FULL_QUAD, QUAD_INDICES), dict(count=7), "7 indices from 0 run past the 6"),
        (lambda: vertex_array(FULL_QUAD, QUAD_INDICES), dict(first=4, count=3), "3 indices from 4 run past the 6"),
        (lambda: vertex_array(FULL_QUAD, QUAD_INDICES), dict(first=7), "first 7 is past the 6 indices"),
        (lambda: vertex_array(FULL_QUAD, [0, 1, 4]), {}, "holds index 4, but the vertex buffers hold 4 vertices"),
        (wrapped_index_array, {}, "holds index 4294967295"),
        (lambda: vertex_array(FULL_QUAD), dict(count=5), "5 vertices from 0 run past the 4"),
        (lambda: vertex_array(FULL_QUAD), dict(first=2, count=3), "3 vertices from 2 run past the 4"),
        (lambda: vertex_array(FULL_QUAD), dict(first=-1), "first must not be negative"),
        (lambda: vertex_array(FULL_QUAD), dict(count=-3), "count must not be negative"),
        (lambda: vertex_array(FULL_QUAD), dict(instances=-1), "instances must be"),
    ],
)
def test_draw_outside_the_buffers_is_refused_and_draws_nothing(target, make, options, message):
    array = make()
    program = flat_program()
    with target:
        program.Bind()
        program.SetVec4("u_color", np.array(RED, np.float32))
        with pytest.raises(ValueError, match=message):
            rd.draw(array, **options)
    assert covered(target.read()) == 0


def test_vertex_count_follows_buffer_updates(target):
    array = rb.VertexArray()
    buffer = rb.VertexBuffer(
        rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]]), rb.BufferUsage.DYNAMIC,
        np.array(FULL_QUAD[:3], np.float32),
    )  # fmt: skip
    array.AddVertexBuffer(buffer)
    array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array(QUAD_INDICES, np.uint32)))
    with pytest.raises(ValueError, match="holds index 3, but the vertex buffers hold 3 vertices"):
        rd.draw(array)
    buffer.UpdateData(np.array(FULL_QUAD, np.float32))
    assert covered(draw_flat(target, array)) == 1.0
    buffer.Resize(12)  # one vertex left
    with pytest.raises(ValueError, match="hold 1 vertices"):
        rd.draw(array)


# ---------------------------------------------------------------- render state


def test_depth_test_blend_and_cull_face(target):
    program = flat_program()
    near = vertex_array([[-1, -1, -0.5], [1, -1, -0.5], [1, 1, -0.5], [-1, 1, -0.5]], QUAD_INDICES)
    far = vertex_array([[-1, -1, 0.5], [1, -1, 0.5], [1, 1, 0.5], [-1, 1, 0.5]], QUAD_INDICES)
    clockwise = vertex_array(FULL_QUAD, [0, 2, 1, 0, 3, 2])

    def frame(depth=False, blend=False, cull=False, steps=()):
        with target:
            rd.set_depth_test(depth)
            rd.set_blend(blend)
            rd.set_cull_face(cull)
            program.Bind()
            for array, color in steps:
                program.SetVec4("u_color", np.array(color, np.float32))
                rd.draw(array)
            rd.set_depth_test(False)
            rd.set_blend(False)
            rd.set_cull_face(False)
        return target.read()[SIZE // 2, SIZE // 2].astype(int)

    assert list(frame(steps=[(near, RED), (far, BLUE)])) == [0, 0, 255, 255]
    assert list(frame(depth=True, steps=[(near, RED), (far, BLUE)])) == [255, 0, 0, 255]
    half_red = (1.0, 0.0, 0.0, 0.5)
    assert np.abs(frame(blend=True, steps=[(far, BLUE), (near, half_red)])[:3] - [128, 0, 127]).max() <= 1
    assert list(frame(cull=True, steps=[(far, BLUE), (clockwise, RED)])) == [0, 0, 255, 255]
    assert list(frame(cull=False, steps=[(far, BLUE), (clockwise, RED)])) == [255, 0, 0, 255]


def test_viewport_and_scissor_limit_the_drawn_area(target):
    program = flat_program()
    quad = vertex_array(FULL_QUAD, QUAD_INDICES)
    with target:
        program.Bind()
        program.SetVec4("u_color", np.array(RED, np.float32))
        rd.set_viewport(0, 0, SIZE // 2, SIZE // 2)
        rd.draw(quad)
    pixels = target.read()
    assert pixels[SIZE - 1, 0, 0] == 255 and pixels[0, 0, 0] == 0 and pixels[SIZE - 1, SIZE - 1, 0] == 0
    assert covered(pixels) == 0.25

    with target:
        program.Bind()
        program.SetVec4("u_color", np.array(RED, np.float32))
        rd.set_scissor(True, SIZE // 2, SIZE // 2, SIZE // 4, SIZE // 4)
        rd.draw(quad)
        rd.set_scissor(False)
    pixels = target.read()
    assert covered(pixels) == 1 / 16 and pixels[SIZE // 2 - 1, SIZE // 2, 0] == 255


def test_state_belongs_to_the_current_context(gl, egl_window):
    other = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
    rd.set_depth_test(True)
    rd.set_blend(True)
    egl_window.Begin()
    assert not gl.glIsEnabled(gl.GL_DEPTH_TEST) and not gl.glIsEnabled(gl.GL_BLEND)
    other.Begin()
    assert gl.glIsEnabled(gl.GL_DEPTH_TEST) and gl.glIsEnabled(gl.GL_BLEND)
    del other
    egl_window.Begin()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: rd.set_viewport(0, 0, -1, 4), "extents must not be negative"),
        (lambda: rd.set_viewport(0, 0, 1 << 30, 4), "larger than this OpenGL context allows"),
        (lambda: rd.set_scissor(True, 0, 0, 4, -4), "extents must not be negative"),
    ],
)
def test_bad_state_values_are_refused(egl_window, call, message):
    egl_window.Begin()
    with pytest.raises(ValueError, match=message):
        call()


# ---------------------------------------------------------------- texture units and updates


def sampling_program():
    return rb.Program(
        "sample",
        "#version 330 core\nin vec3 a_position;\nout vec2 v_uv;\n"
        "void main() { v_uv = a_position.xy * 0.5 + 0.5; gl_Position = vec4(a_position, 1.0); }\n",
        "#version 330 core\nin vec2 v_uv;\nuniform sampler2D u_image;\nout vec4 color;\n"
        "void main() { color = texture(u_image, v_uv); }\n",
    )


def sample_texture(target, texture, unit=3):
    program = sampling_program()
    quad = vertex_array(FULL_QUAD, QUAD_INDICES)
    rd.link_attributes(quad, program)
    with target:
        program.Bind()
        program.SetInt("u_image", unit)
        rd.bind_texture(texture, unit)
        rd.draw(quad)
    return target.read()


def nearest_texture(image):
    texture = rb.Texture(rb.TextureData(image))
    texture.min_filter = rb.TextureFilter.NEAREST
    texture.mag_filter = rb.TextureFilter.NEAREST
    return texture


def test_update_texture_replaces_a_region_in_gl_and_in_its_data(target):
    image = np.zeros((4, 4, 4), np.uint8)
    image[..., 3] = 255
    texture = nearest_texture(image)
    patch = np.full((2, 1, 4), (10, 200, 30, 255), np.uint8)
    rd.update_texture(texture, patch, x=3, y=1)
    expected = image.copy()
    expected[1:3, 3:4] = patch
    np.testing.assert_array_equal(texture.texture_data().numpy(), expected)
    # Texture row 0 is at v = 0, the bottom of the target; read() rows run from the top.
    np.testing.assert_array_equal(sample_texture(target, texture)[::-1][:: SIZE // 4, :: SIZE // 4], expected)


@pytest.mark.parametrize(
    "array, x, y, message",
    [
        (
            np.zeros((2, 2, 4), np.uint8),
            3,
            0,
            "a region of 2 x 2 pixels at x=3, y=0 is not inside the texture of 4 x 4",
        ),
        (np.zeros((5, 1, 4), np.uint8), 0, 0, "a region of 1 x 5 pixels"),
        (np.zeros((1, 1, 4), np.uint8), -1, 0, "at x=-1"),
        (np.zeros((1, 1, 3), np.uint8), 0, 0, "the texture has 4 channels, the pixels given have 3"),
        (np.zeros((1, 1, 4), np.float32), 0, 0, "takes a uint8 array .* got a float32 array"),
        (np.zeros((4, 4), np.uint8), 0, 0, "got a uint8 array of shape \\(4, 4\\)"),
        ([[[1, 2, 3, 4]]], 0, 0, "got a list"),
    ],
)
def test_update_texture_outside_or_of_another_kind_changes_nothing(egl_window, array, x, y, message):
    egl_window.Begin()
    image = np.arange(64, dtype=np.uint8).reshape(4, 4, 4)
    texture = nearest_texture(image)
    with pytest.raises(ValueError, match=message):
        rd.update_texture(texture, array, x, y)
    np.testing.assert_array_equal(texture.texture_data().numpy(), image)


def test_bind_texture_uses_the_unit_and_names_the_gl_texture(gl):
    texture = nearest_texture(np.zeros((2, 2, 4), np.uint8))
    rd.bind_texture(texture, 5)
    assert gl.glGetIntegerv(gl.GL_ACTIVE_TEXTURE) == gl.GL_TEXTURE0 + 5
    assert gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D) == rd.texture_id(texture) != 0
    units = gl.glGetIntegerv(gl.GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)
    for unit in (-1, units):
        with pytest.raises(ValueError, match=f"texture unit {unit} does not exist"):
            rd.bind_texture(texture, unit)
    gl.glActiveTexture(gl.GL_TEXTURE0)


# ---------------------------------------------------------------- programs: attributes and logs


def test_link_attributes_names_an_attribute_the_program_lacks(egl_window):
    egl_window.Begin()
    program = flat_program()
    layout = rb.BufferLayout(
        [["a_position", rb.ElementType.FLOAT_3, False], ["a_normal", rb.ElementType.FLOAT_3, False]]
    )
    array = vertex_array(np.zeros((3, 6)), layout=layout)
    with pytest.raises(ValueError, match="Program 'flat' has no active attribute 'a_normal'"):
        rd.link_attributes(array, program)
    rd.link_attributes(array, program, allow_missing=True)
    broken = rb.Program("broken", FLAT_VERTEX, "#version 330 core\nvoid main() { nonsense; }\n")
    with pytest.raises(RuntimeError, match="Program 'broken' did not link(.|\n)*nonsense"):
        rd.link_attributes(array, broken)


def test_info_log_gives_the_compile_and_link_logs(egl_window):
    egl_window.Begin()
    shader = rb.Shader("bad", rb.ShaderType.FRAGMENT, "#version 330 core\nvoid main() { undeclared_name = 1; }\n")
    assert not shader.compiled
    log = rd.info_log(shader)
    assert isinstance(log, str) and "undeclared_name" in log
    program = rb.Program("bad", FLAT_VERTEX, "#version 330 core\nvoid main() { undeclared_name = 1; }\n")
    assert "FRAGMENT shader:" in rd.info_log(program) and "undeclared_name" in rd.info_log(program)
    unlinked = rb.Program("unlinked", "#version 330 core\nvoid not_main() {}\n", FLAT_FRAGMENT)
    assert not unlinked.linked and "link:" in rd.info_log(unlinked)
    assert rd.info_log(flat_program()) == ""


# ---------------------------------------------------------------- objects of a destroyed window

DESTROYED = """
import json
import numpy as np
import renderer_bindings as rb
import renderer_draw as rd

window = rb.Window(32, 32, rb.WindowBackend.TYPE_EGL)
program = rb.Program("p", "#version 330 core\\nin vec3 a_position;\\nvoid main() { gl_Position = vec4(a_position, 1.0); }\\n",
                     "#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n")
array = rb.VertexArray()
array.AddVertexBuffer(rb.VertexBuffer(rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]]),
                                      rb.BufferUsage.STATIC, np.zeros((3, 3), np.float32)))
texture = rb.Texture(rb.TextureData(np.zeros((2, 2, 4), np.uint8)))
target = rd.RenderTarget(8, 8, samples=2)
out = np.zeros((8, 8, 4), np.uint8)
uses = {
    "draw": lambda: rd.draw(array),
    "link_attributes": lambda: rd.link_attributes(array, program),
    "bind_texture": lambda: rd.bind_texture(texture, 1),
    "update_texture": lambda: rd.update_texture(texture, np.zeros((1, 1, 4), np.uint8)),
    "Begin": target.Begin,
    "read": target.read,
    "read_into": lambda: target.read_into(out),
    "read_depth": target.read_depth,
    "color_texture": lambda: rd.bind_texture(target.color_texture, 0),
}
other = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
results = {}
for name, use in uses.items():
    try:
        use()
        results[name] = "no error"
    except Exception as error:
        results[name] = f"{type(error).__name__}: {error}"
del window, other
for name, use in uses.items():
    try:
        use()
        results[name + " (gone)"] = "no error"
    except Exception as error:
        results[name + " (gone)"] = f"{type(error).__name__}: {error}"
results["state"] = repr(rd.set_depth_test)
try:
    rd.set_depth_test(True)
except Exception as error:
    results["state (no context)"] = f"{type(error).__name__}: {error}"
del target, texture, array, program
print(json.dumps(results))
"""


@pytest.fixture(scope="module")
def destroyed():
    result = run_python(DESTROYED)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.splitlines()[-1])


@pytest.mark.parametrize(
    "use", ["draw", "link_attributes", "bind_texture", "update_texture", "Begin", "read", "read_into", "read_depth",
            "color_texture"],
)  # fmt: skip
def test_objects_of_another_or_a_destroyed_window_raise(destroyed, use):
    assert destroyed[use].startswith("RuntimeError: ") and "call that window's Begin() first" in destroyed[use]
    gone = destroyed[use + " (gone)"]
    assert gone.startswith("RuntimeError: ") and "the Window that owned its OpenGL context was destroyed" in gone


def test_render_state_without_a_context_raises(destroyed):
    assert destroyed["state (no context)"] == "RuntimeError: no current OpenGL context: create a Window first"


# ---------------------------------------------------------------- what GL reads is what is checked


def test_draw_puts_back_the_vertex_array_binding_so_unbinding_indices_detaches_nothing(gl, target):
    array = vertex_array(FULL_QUAD)
    indices = rb.IndexBuffer(rb.BufferUsage.STATIC, np.array(QUAD_INDICES, np.uint32))
    array.SetIndexBuffer(indices)
    outside = rb.VertexArray()
    program = flat_program()
    with target:
        bind_flat(program, array)
        outside.Bind()
        rd.draw(array)
        assert gl.glGetIntegerv(gl.GL_VERTEX_ARRAY_BINDING) == outside.opengl_id
        outside.Unbind()
        indices.Unbind()  # no vertex array is bound: detaches nothing
        rd.draw(array)
    assert covered(target.read()) == 1.0


@pytest.mark.parametrize("after_draw", ["unbind indices", "bind other indices", "foreign element binding"])
def test_element_bindings_after_a_draw_with_nothing_bound_leave_the_array_alone(gl, target, after_draw):
    # With nothing bound before, the draw may leave its array bound for the next draw; what follows
    # must still act as if nothing were bound.
    array = vertex_array(FULL_QUAD, QUAD_INDICES)
    half = rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2], np.uint32))
    program = flat_program()
    with target:
        bind_flat(program, array)
        gl.glBindVertexArray(0)
        rd.draw(array)
        if after_draw == "unbind indices":
            half.Unbind()
        elif after_draw == "bind other indices":
            half.Bind()
        else:
            gl.glBindBuffer(gl.GL_ELEMENT_ARRAY_BUFFER, half.opengl_id)
        rd.draw(array)
    assert covered(target.read()) == 1.0


@pytest.mark.parametrize("replace", ["unbind", "another index buffer"])
def test_an_element_buffer_replaced_behind_the_vertex_array_is_refused(gl, target, replace):
    array = vertex_array(FULL_QUAD, QUAD_INDICES)
    far_indices = rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 50_000_000], np.uint32))
    program = flat_program()
    with target:
        bind_flat(program, array)
        array.Bind()
        if replace == "unbind":
            gl.glBindBuffer(gl.GL_ELEMENT_ARRAY_BUFFER, 0)
        else:
            far_indices.Bind()
        array.Unbind()
        with pytest.raises(ValueError, match="element buffer in OpenGL is .* not its index buffer"):
            rd.draw(array)
        # Set again, it draws.
        array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array(QUAD_INDICES, np.uint32)))
        rd.draw(array)
    assert covered(target.read()) == 1.0


def test_an_element_size_smaller_than_its_type_is_counted_as_gl_reads_it(target):
    # FLOAT_4 with size 4: the stride is 4 bytes, each vertex reads 16 from a 12-byte buffer.
    element = rb.BufferElement("a_position", rb.ElementType.FLOAT_4, False)
    element.size = 4
    layout = rb.BufferLayout()
    layout.AddElement(element)
    array = rb.VertexArray()
    array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(3, np.float32)))
    program = flat_program()
    with target:
        program.Bind()
        rd.link_attributes(array, program)
        with pytest.raises(ValueError, match="3 vertices from 0 run past the 0"):
            rd.draw(array, count=3)
        with pytest.raises(ValueError, match="index 2, but the vertex buffers hold 0 vertices"):
            array.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([0, 1, 2], np.uint32)))
            rd.draw(array)


def test_a_stride_past_the_contexts_limit_is_refused_before_gl_keeps_an_old_pointer(target):
    # GL refuses such a stride (GL_INVALID_VALUE) and leaves the attribute's previous pointer in place.
    element = rb.BufferElement("a_position", rb.ElementType.FLOAT_4, False)
    element.size = 1 << 16
    layout = rb.BufferLayout()
    layout.AddElement(element)
    array = rb.VertexArray()
    with pytest.raises(ValueError, match=r"stride of 65536 bytes is more than this OpenGL context takes"):
        array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(1 << 15, np.float32)))
    assert array.num_buffers == 0


def test_draw_without_a_program_raises(target):
    array = vertex_array(FULL_QUAD, QUAD_INDICES)
    with target:
        rb.Program("flat", FLAT_VERTEX, FLAT_FRAGMENT).Unbind()
        with pytest.raises(RuntimeError, match="no program is bound"):
            rd.draw(array)
    assert covered(target.read()) == 0


def test_update_texture_from_a_view_of_its_own_data_copies_as_memmove(egl_window):
    egl_window.Begin()
    image = np.arange(4 * 3 * 4, dtype=np.uint8).reshape(4, 3, 4)
    texture = nearest_texture(image)
    # Scrolls up by a row: rows 0..2 go to rows 1..3.
    rd.update_texture(texture, texture.texture_data().numpy()[0:3], 0, 1)
    expected = image.copy()
    expected[1:4] = image[0:3]
    np.testing.assert_array_equal(texture.texture_data().numpy(), expected)
    # And down by a row, source after the target.
    rd.update_texture(texture, texture.texture_data().numpy()[1:4], 0, 0)
    expected[0:3] = expected[1:4].copy()
    np.testing.assert_array_equal(texture.texture_data().numpy(), expected)


# A driver with 8 vertex attributes, played by wrapping glGetIntegerv in the module's GL function table:
# llvmpipe's 16 cannot be reached by a program that links.
FEWER_ATTRIBUTES = """
import ctypes
import numpy as np
import renderer_bindings as rb
import renderer_draw as rd

window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
table = ctypes.CDLL(rb.__file__)
GETTER = ctypes.CFUNCTYPE(None, ctypes.c_uint, ctypes.POINTER(ctypes.c_int))
slots = [ctypes.c_void_p.in_dll(table, name) for name in ("glad_glGetIntegerv", "glad_debug_glGetIntegerv")]
original = GETTER(slots[0].value)

@GETTER
def eight_attributes(which, out):
    original(which, out)
    if which == 0x8869:  # GL_MAX_VERTEX_ATTRIBS
        out[0] = 8

VERTEX = "#version 330 core\\nlayout(location = 10) in vec4 a_far;\\nvoid main() { gl_Position = a_far; }\\n"
program = rb.Program("far", VERTEX, "#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n")
array = rb.VertexArray()
layout = rb.BufferLayout([["a_far", rb.ElementType.FLOAT_4, False]])
array.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(4, np.float32)))
for slot in slots:
    slot.value = ctypes.cast(eight_attributes, ctypes.c_void_p).value
try:
    rd.link_attributes(array, program)
except ValueError as error:
    print(error)
finally:
    for slot in slots:
        slot.value = ctypes.cast(original, ctypes.c_void_p).value
"""


def test_link_attributes_names_the_attribute_limit_and_the_location_found(egl_window):
    child = run_python(FEWER_ATTRIBUTES)
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stdout.strip() == (
        "link_attributes: Program 'far' puts attribute 'a_far' (element of vertex buffer 0) at location 10, "
        "at or past GL_MAX_VERTEX_ATTRIBS (8) of this OpenGL context: use locations 0 .. 7"
    )

"""renderer_draw's textures of every format and kind: arrays in, the same arrays out, texels as shaders see them."""

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd

DTYPES = ["uint8", "int8", "uint16", "int16", "uint32", "int32", "float16", "float32"]
FULL_SCREEN = "#version 330 core\nvoid main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }\n"


@pytest.fixture
def context(gl):
    return gl


def sample_array(dtype, shape, seed=0):
    """Values each format holds exactly: integers within the type, floats on the format's grid."""
    rng = np.random.default_rng(seed)
    dtype = np.dtype(dtype)
    if dtype.kind == "f":
        return rng.uniform(-100, 100, shape).astype(dtype)
    info = np.iinfo(dtype)
    return rng.integers(info.min, info.max, shape, dtype=dtype, endpoint=True)


def shape_of(leading, channels):
    return (*leading, channels) if channels > 1 else tuple(leading)


def target_format(texture):
    """The renderable format that holds what the texture holds (rgb formats are drawn into their rgba form)."""
    name = texture.format
    return "rgba" + name[3:] if name.startswith("rgb") and not name.startswith("rgba") else name


def prefix(texture):
    name = texture.format
    return "u" if name.endswith("ui") else "i" if name.endswith("i") else ""


def fetch_program(texture, sampler, coordinate):
    p = prefix(texture)
    fragment = (
        f"#version 330 core\nuniform {p}{sampler} u_texture;\nuniform int u_layer;\nout {p}vec4 color;\n"
        f"void main() {{ ivec2 xy = ivec2(gl_FragCoord.xy); color = {coordinate}; }}\n"
    )
    return rb.Program("fetch", FULL_SCREEN, fragment)


def draw_through(texture, program, layer=0):
    """The texture's texels drawn one per pixel into a target of the matching format, read back."""
    target = rd.RenderTarget(texture.width, texture.height, color_format=target_format(texture), depth=False)
    with target:
        program.Bind()
        program.SetInt("u_texture", 3)
        program.SetInt("u_layer", layer)
        rd.bind_texture(texture, 3)
        rd.draw(rb.VertexArray(), count=3)
    pixels = target.read()
    if pixels.ndim == 3 and texture.channels == 3:
        pixels = pixels[..., :3]
    return pixels[::-1]  # reads run top to bottom, texture rows from v = 0


def expected_read(array):
    """What a render target of the matching format reads: integers as they are, floats as float32."""
    return array.astype(np.float32) if array.dtype == np.float16 else array


def expected_texels(array, texture):
    if texture.format.startswith(("r8", "rg8", "rgb8", "rgba8")) and array.dtype == np.uint8 and prefix(texture) == "":
        return array  # normalised bytes come back as the same bytes
    return expected_read(array)


@pytest.mark.parametrize("channels", [1, 2, 3, 4])
@pytest.mark.parametrize("dtype", DTYPES)
def test_texture_2d_texels_reach_the_shader_exactly(context, dtype, channels):
    array = sample_array(dtype, shape_of((5, 7), channels))
    texture = rd.Texture2D(array)
    assert texture.dtype == np.dtype(dtype) and texture.channels == channels
    pixels = draw_through(texture, fetch_program(texture, "sampler2D", "texelFetch(u_texture, xy, 0)"))
    np.testing.assert_array_equal(pixels, expected_texels(array, texture))
    result = texture.read()
    assert result.dtype == array.dtype and result.shape == array.shape
    np.testing.assert_array_equal(result, array)


LAYERED = [("uint8", 4), ("float32", 1), ("int32", 2), ("float16", 3), ("uint16", 1)]


@pytest.mark.parametrize("dtype, channels", LAYERED)
@pytest.mark.parametrize(
    "kind, sampler, coordinate",
    [
        (rd.TextureArray, "sampler2DArray", "texelFetch(u_texture, ivec3(xy, u_layer), 0)"),
        (rd.Texture3D, "sampler3D", "texelFetch(u_texture, ivec3(xy, u_layer), 0)"),
    ],
)
def test_layered_textures_reach_the_shader_exactly(context, kind, sampler, coordinate, dtype, channels):
    array = sample_array(dtype, shape_of((3, 4, 6), channels), seed=channels)
    texture = kind(array)
    program = fetch_program(texture, sampler, coordinate)
    for layer in range(3):
        np.testing.assert_array_equal(draw_through(texture, program, layer), expected_texels(array[layer], texture))
    np.testing.assert_array_equal(texture.read(), array)


# The direction through texel (s, t) of each face, +X, -X, +Y, -Y, +Z, -Z, as GL's cube-map table defines it.
CUBE_DIRECTION = """
vec3 direction(int face, vec2 st) {
    vec2 c = st * 2.0 - 1.0;
    if (face == 0) return vec3(1.0, -c.y, -c.x);
    if (face == 1) return vec3(-1.0, -c.y, c.x);
    if (face == 2) return vec3(c.x, 1.0, c.y);
    if (face == 3) return vec3(c.x, -1.0, -c.y);
    if (face == 4) return vec3(c.x, -c.y, 1.0);
    return vec3(-c.x, -c.y, -1.0);
}
"""


@pytest.mark.parametrize("dtype, channels", [("uint8", 4), ("float32", 1), ("uint32", 2)])
def test_cube_faces_come_in_the_order_given(context, dtype, channels):
    array = sample_array(dtype, shape_of((6, 4, 4), channels), seed=3)
    texture = rd.TextureCube(array)
    p = prefix(texture)
    fragment = (
        f"#version 330 core\nuniform {p}samplerCube u_texture;\nuniform int u_layer;\nout {p}vec4 color;\n"
        + CUBE_DIRECTION
        + "void main() { color = texture(u_texture, direction(u_layer, gl_FragCoord.xy / 4.0)); }\n"
    )
    texture.min_filter = texture.mag_filter = "nearest"
    program = rb.Program("cube", FULL_SCREEN, fragment)
    for face in range(6):
        np.testing.assert_array_equal(draw_through(texture, program, face), expected_texels(array[face], texture))
    np.testing.assert_array_equal(texture.read(), array)


@pytest.mark.parametrize(
    "make, shape",
    [
        (lambda: rd.Texture2D.empty(5, 3, "rg16f"), (3, 5, 2)),
        (lambda: rd.Texture2D.empty(5, 3, "r32ui"), (3, 5)),
        (lambda: rd.TextureArray.empty(2, 3, 4, "rgba8"), (4, 3, 2, 4)),
        (lambda: rd.TextureCube.empty(2, "r32f"), (6, 2, 2)),
        (lambda: rd.Texture3D.empty(2, 3, 4, "rgb16i"), (4, 3, 2, 3)),
        (lambda: rd.Texture2D.empty(4, 4, "depth24"), (4, 4)),
        (lambda: rd.Texture2D.empty(4, 3, "depth32f_stencil8"), (3, 4, 2)),
        (lambda: rd.TextureCube.empty(2, "depth32f_stencil8"), (6, 2, 2, 2)),
    ],
)
def test_empty_textures_have_the_shape_of_their_format(context, make, shape):
    texture = make()
    assert texture.read().shape == shape


def test_write_replaces_a_region_only(context):
    array = np.zeros((4, 6, 3), np.float32)
    texture = rd.Texture2D(array)
    patch = np.arange(2 * 3 * 3, dtype=np.float32).reshape(2, 3, 3)
    texture.write(patch, offset=(2, 1))
    array[1:3, 2:5] = patch
    np.testing.assert_array_equal(texture.read(), array)
    layers = rd.TextureArray(np.zeros((3, 2, 2), np.int16))
    layers.write(np.full((1, 2, 2), -7, np.int16), offset=(0, 0, 2))
    assert (layers.read()[2] == -7).all() and (layers.read()[:2] == 0).all()


def test_a_channel_axis_of_one_is_kept(context):
    array = np.arange(6, dtype=np.uint8).reshape(2, 3, 1)
    assert rd.Texture2D(array).read().shape == (2, 3, 1)
    assert rd.Texture2D(array[..., 0]).read().shape == (2, 3)


def test_format_keyword_chooses_among_formats_of_the_same_data(context):
    array = np.arange(4, dtype=np.uint8).reshape(2, 2)
    assert rd.Texture2D(array).format == "r8"
    assert rd.Texture2D(array, format="r8ui").format == "r8ui"
    assert rd.Texture2D(np.zeros((2, 2, 3), np.uint16), format="rgb16").format == "rgb16"


def test_mipmaps_are_built_on_request(context):
    texture = rd.Texture2D(np.full((8, 8, 4), 200, np.uint8))
    assert not texture.mipmaps and texture.min_filter == "linear"
    texture.build_mipmaps()
    assert texture.mipmaps
    with_mipmaps = rd.Texture2D(np.full((8, 8), 1.0, np.float32), mipmaps=True)
    assert with_mipmaps.mipmaps and with_mipmaps.min_filter == "linear_mipmap_linear"
    with_mipmaps.level_range = (1, 3)
    assert with_mipmaps.level_range == (1, 3)


def with_level_range(texture, levels):
    texture.level_range = levels
    return texture


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda: rd.Texture2D.empty(8, 8, "r16ui"), r"integer format 'r16ui' cannot have mipmaps"),
        (lambda: rd.TextureArray.empty(4, 4, 2, "rgba32i"), r"integer format 'rgba32i' cannot have mipmaps"),
        (lambda: with_level_range(rd.Texture2D.empty(16, 16, "r8"), (2, 4)), r"base level 2 \(level_range\)"),
        (lambda: with_level_range(rd.Texture3D.empty(4, 4, 4, "r32f"), (1, 3)), r"level 1 has no image"),
    ],
)
def test_mipmaps_gl_cannot_build_are_refused_and_no_level_is_invented(context, make, message):
    texture = make()
    with pytest.raises(ValueError, match=message):
        texture.build_mipmaps()
    assert texture.levels == 1 and not texture.mipmaps
    with pytest.raises(ValueError, match="levels 0 .. 0, not 1"):
        texture.read(level=1)


def test_an_integer_texture_asked_for_mipmaps_is_refused(context):
    with pytest.raises(ValueError, match=r"integer format 'r16ui' cannot have mipmaps"):
        rd.Texture2D(np.zeros((8, 8), np.uint16), mipmaps=True)


def test_mipmaps_rebuilt_from_a_built_base_level_keep_the_levels_below(context):
    array = mip_source((8, 8))
    texture = rd.Texture2D(array, mipmaps=True)
    texture.level_range = (1, 2)
    texture.build_mipmaps()
    assert texture.levels == 4
    np.testing.assert_allclose(texture.read(level=2), box_average(box_average(array, (0, 1)), (0, 1)), atol=1e-4)


def test_depth32f_stencil8_pixels_are_float_depth_bits_and_stencil(context):
    depth = np.array([[0.0, 0.1, 1.0 / 3.0], [0.5, 0.999999, 1.0]], np.float32)
    stencil = np.array([[0, 1, 2], [127, 200, 255]], np.uint32)
    array = np.stack([depth.view(np.uint32), stencil], axis=-1)
    texture = rd.Texture2D(array, format="depth32f_stencil8")
    assert (texture.format, texture.dtype, texture.channels) == ("depth32f_stencil8", np.uint32, 2)
    pixels = texture.read()
    np.testing.assert_array_equal(pixels[..., 0].view(np.float32), depth)  # all 32 bits kept
    np.testing.assert_array_equal(pixels[..., 1] & 0xFF, stencil)


def mip_source(shape, seed=1):
    """Small integers: their 2 x 2 (x 2) averages are multiples of 1/8, far apart beside GL's filtering error."""
    return np.random.default_rng(seed).integers(0, 16, shape).astype(np.float32)


def box_average(array, axes):
    """`array` averaged over 2 x 2 blocks of the (height, width[, depth]) axes named."""
    for axis in axes:
        shape = list(array.shape)
        shape[axis : axis + 1] = [shape[axis] // 2, 2]
        array = array.reshape(shape).mean(axis=axis + 1)
    return array


@pytest.mark.parametrize(
    "make, shape, axes",
    [
        (rd.Texture2D, (4, 6, 4), (0, 1)),
        (rd.Texture2D, (8, 2), (0, 1)),
        (rd.TextureArray, (3, 4, 4, 2), (1, 2)),
        (rd.TextureCube, (6, 4, 4), (1, 2)),
        (rd.Texture3D, (4, 2, 6), (0, 1, 2)),
    ],
)
def test_level_one_of_built_mipmaps_is_the_2x2_average(context, make, shape, axes):
    array = mip_source(shape)
    texture = make(array, mipmaps=True)
    level1 = box_average(array, axes)
    assert texture.read(level=1).shape == level1.shape
    np.testing.assert_allclose(texture.read(level=1), level1, rtol=0, atol=1e-4)
    np.testing.assert_array_equal(texture.read(level=0), array)


def built_up_to(texture, max_level):
    texture.level_range = (0, max_level)
    texture.build_mipmaps()
    return texture


@pytest.mark.parametrize(
    "make, levels, last",
    [
        (lambda: rd.Texture2D.empty(8, 3, "rgba8", mipmaps=True), 4, (1, 1, 4)),
        (lambda: rd.TextureArray.empty(4, 4, 5, "r32f", mipmaps=True), 3, (5, 1, 1)),
        (lambda: rd.TextureCube.empty(4, "rg16f", mipmaps=True), 3, (6, 1, 1, 2)),
        (lambda: rd.Texture3D.empty(2, 2, 16, "r8", mipmaps=True), 5, (1, 1, 1)),
        (lambda: rd.Texture2D.empty(8, 8, "r8"), 1, (8, 8)),
        (lambda: built_up_to(rd.Texture2D.empty(8, 8, "r8"), 1), 2, (4, 4)),  # GL builds up to the max level
    ],
)
def test_levels_run_down_to_one_pixel(context, make, levels, last):
    texture = make()
    assert texture.levels == levels
    assert texture.read(level=levels - 1).shape == last
    with pytest.raises(ValueError, match=f"has mipmap levels 0 .. {levels - 1}, not {levels}"):
        texture.read(level=levels)


def test_writing_a_level(context):
    array = mip_source((4, 4))
    texture = rd.Texture2D(array, mipmaps=True)
    texture.write(np.full((1, 2), 9.0, np.float32), offset=(0, 1), level=1)  # that level only
    np.testing.assert_array_equal(texture.read(level=1), [[*box_average(array, (0, 1))[0]], [9.0, 9.0]])
    np.testing.assert_array_equal(texture.read(), array)
    texture.write(np.zeros((4, 4), np.float32))  # level 0: the others are rebuilt from it
    assert (texture.read(level=1) == 0).all() and (texture.read(level=2) == 0).all()


def test_sampling_settings_read_back_through_gl(context):
    gl = context
    texture = rd.Texture2D.empty(4, 4, "depth32f")
    texture.min_filter, texture.mag_filter, texture.wrap = "nearest", "nearest", ("clamp_to_edge", "mirrored_repeat")
    texture.compare = "lequal"
    rd.bind_texture(texture, 0)
    get = lambda name: gl.glGetTexParameteriv(gl.GL_TEXTURE_2D, name)  # noqa: E731
    assert get(gl.GL_TEXTURE_MIN_FILTER) == gl.GL_NEAREST and get(gl.GL_TEXTURE_WRAP_T) == gl.GL_MIRRORED_REPEAT
    assert get(gl.GL_TEXTURE_COMPARE_MODE) == gl.GL_COMPARE_REF_TO_TEXTURE
    assert get(gl.GL_TEXTURE_COMPARE_FUNC) == gl.GL_LEQUAL
    assert texture.wrap == ("clamp_to_edge", "mirrored_repeat") and texture.compare == "lequal"
    texture.compare = None
    assert get(gl.GL_TEXTURE_COMPARE_MODE) == gl.GL_NONE and texture.compare is None
    limit = gl.glGetFloatv(0x84FF)
    texture.anisotropy = float(limit)
    assert texture.anisotropy == pytest.approx(limit)
    gl.glBindTexture(gl.GL_TEXTURE_2D, 0)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: rd.Texture2D(np.zeros((2, 2), np.float64)), "got float64: convert it yourself"),
        (lambda: rd.Texture2D(np.zeros((2, 2), ">f4")), "in native byte order"),
        (lambda: rd.Texture2D(np.zeros((2, 2, 5), np.uint8)), "takes 1 to 4 channels, got 5"),
        (lambda: rd.Texture2D(np.zeros(4, np.uint8)), r"shape \(height, width\)"),
        (lambda: rd.TextureCube(np.zeros((5, 2, 2), np.uint8)), "takes 6 faces"),
        (lambda: rd.TextureCube(np.zeros((6, 2, 3), np.uint8)), "faces must be square"),
        (lambda: rd.Texture2D(np.zeros((2, 2), np.uint8), format="r16ui"), "holds 1 channels of uint16"),
        (lambda: rd.Texture2D.empty(2, 2, "rgba9"), "unknown pixel format 'rgba9': use one of r8, "),
        (lambda: rd.Texture2D.empty(0, 2, "r8"), "each side must be 1 .. "),
        (lambda: rd.Texture2D.empty(1 << 20, 2, "r8"), "GL_MAX_TEXTURE_SIZE"),
        (lambda: rd.Texture3D.empty(2, 2, 1 << 20, "r8"), "GL_MAX_3D_TEXTURE_SIZE"),
        (lambda: rd.TextureArray.empty(2, 2, 1 << 20, "r8"), "GL_MAX_ARRAY_TEXTURE_LAYERS"),
        (
            lambda: rd.Texture2D(np.zeros((2, 2), np.uint8)).write(np.zeros((2, 2), np.int8)),
            "holds 1 channels of uint8",
        ),
        (lambda: rd.Texture2D(np.zeros((2, 2), np.uint8)).write(np.zeros((2, 2), np.uint8), (1, 0)), "not inside"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "min_filter", "bilinear"), "unknown min filter 'bilinear'"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "wrap", "clamp"), "unknown wrap mode 'clamp'"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "compare", "less"), "needs a depth format"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "anisotropy", 0.5), "anisotropy"),
        (lambda: setattr(rd.Texture2D.empty(2, 2, "r8"), "level_range", (2, 1)), "mipmap levels 2 .. 1"),
        (lambda: rd.bind_texture(rd.Texture2D.empty(2, 2, "r8"), 1 << 20), "does not exist"),
        (lambda: rd.Texture2D.empty(2, 2, "r8").read(level=1), "levels 0 .. 0, not 1: build_mipmaps"),
        (lambda: rd.Texture2D.empty(2, 2, "r8", mipmaps=True).read(level=-1), "levels 0 .. 1, not -1"),
        (
            lambda: rd.Texture2D.empty(4, 4, "r8", mipmaps=True).write(np.zeros((2, 3), np.uint8), level=1),
            r"not inside level 1 of the Texture2D of 2 x 2 x 1 pixels",
        ),
    ],
)
def test_bad_input_is_refused_with_a_message(context, call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_textures_belong_to_their_context(egl_window):
    other = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    texture = rd.Texture2D(np.zeros((2, 2), np.float32))
    egl_window.Begin()
    with pytest.raises(RuntimeError, match="belongs to another Window's OpenGL context"):
        texture.read()
    other.Begin()
    assert texture.read().shape == (2, 2)
    del texture, other
    egl_window.Begin()


def test_pictures_show_float_data_through_the_colour_map(context, tmp_path):
    heat = np.linspace(0.0, 50.0, 64, dtype=np.float32).reshape(8, 8)
    picture = rd.to_image(heat)
    assert picture.shape == (8, 8, 3) and picture.dtype == np.uint8
    # viridis runs from dark blue-violet to yellow; the range is the data's own, so nothing saturates
    np.testing.assert_allclose(picture[0, 0], [68, 1, 84], atol=4)
    np.testing.assert_allclose(picture[-1, -1], [253, 231, 37], atol=4)
    assert len(np.unique(picture.reshape(-1, 3), axis=0)) > 32
    np.testing.assert_array_equal(rd.to_image(heat, vmin=0, vmax=100, cmap="gray")[0, 0], [0, 0, 0])
    png = rd.Texture2D(heat)._repr_png_()
    assert png.startswith(b"\x89PNG")
    path = tmp_path / "heat.png"
    path.write_bytes(png)
    np.testing.assert_array_equal(rb.TextureData(str(path)).numpy(), picture)
    with pytest.raises(ValueError, match="unknown cmap 'jet'"):
        rd.to_image(heat, cmap="jet")


# ---------------------------------------------------------------- region reads and the rows of cube faces


@pytest.mark.parametrize(
    "make, shape, channel_axis",
    [
        (rd.Texture2D, (9, 11, 4), True),
        (rd.Texture2D, (9, 11), False),
        (rd.TextureArray, (3, 9, 11, 2), True),
        (rd.TextureCube, (6, 9, 9), False),
        (rd.Texture3D, (4, 9, 11, 3), True),
    ],
)
@pytest.mark.parametrize("rect", [(0, 0, 9, 9), (2, 3, 4, 5), (8, 8, 1, 1), (1, 2, 0, 4)])
def test_a_texture_region_read_is_that_slice_of_the_whole_read(context, make, shape, channel_axis, rect):
    array = sample_array("float32", shape, seed=len(shape))
    texture = make(array)
    x, y, w, h = rect
    rows, columns = slice(y, y + h), slice(x, x + w)
    expected = array[..., rows, columns, :] if channel_axis else array[..., rows, columns]
    np.testing.assert_array_equal(texture.read(rect=rect), expected)


def test_a_region_of_a_mip_level(context):
    texture = rd.Texture2D(sample_array("uint8", (16, 16, 4)), mipmaps=True)
    np.testing.assert_array_equal(texture.read(2, rect=(1, 2, 3, 2)), texture.read(2)[2:4, 1:4])


@pytest.mark.parametrize(
    "rect, error, message",
    [
        ((0, 0, 9, 1), ValueError, "is not inside the Texture2D of 8 x 6 x 1 pixels"),
        ((0, 5, 1, 2), ValueError, "not inside"),
        ((-1, 0, 1, 1), ValueError, "not inside"),
        ((0, 0, 1, -1), ValueError, "not inside"),
        ((0, 0, 1), TypeError, r"Texture2D rect takes \(x, y, width, height\)"),
        ((0, 0, 1.0, 1), TypeError, "takes an integer"),
    ],
)
def test_texture_rects_outside_the_level_are_refused(context, rect, error, message):
    texture = rd.Texture2D.empty(8, 6, "rgba8")
    with pytest.raises(error, match=message):
        texture.read(rect=rect)


# Directions that look at the upper edge of each face as a viewer inside the cube sees it (+X, -X, +Y, -Y, +Z,
# -Z): up (+Y) for the four side faces; for the face above, towards -Z; for the face below, towards +Z.
TOWARDS_THE_TOP = [(1, 0.9, 0), (-1, 0.9, 0), (0, 1, -0.9), (0, -1, 0.9), (0, 0.9, 1), (0, 0.9, -1)]


def test_cube_faces_uploaded_top_row_first_are_upright_from_inside(context):
    """Cube faces follow their own convention: an image whose first row is its top (as files and PIL give them)
    is uploaded as it is, and that first row is the face's upper edge; no flip as for a 2D texture."""
    faces = np.zeros((6, 4, 4, 4), np.uint8)
    faces[:, :2] = [255, 0, 0, 255]  # the top half of every image red
    faces[:, 2:] = [0, 0, 255, 255]  # the bottom half blue
    texture = rd.TextureCube(faces)
    texture.min_filter = texture.mag_filter = "nearest"
    fragment = (
        "#version 330 core\nuniform samplerCube u_texture;\nuniform vec3 u_direction;\nout vec4 color;\n"
        "void main() { color = texture(u_texture, u_direction); }\n"
    )
    program = rb.Program("towards", FULL_SCREEN, fragment)
    target = rd.RenderTarget(1, 1, depth=False)
    for face, direction in enumerate(TOWARDS_THE_TOP):
        with target:
            program.Bind()
            program.SetInt("u_texture", 3)
            program.SetVec3("u_direction", np.array(direction, np.float32))
            rd.bind_texture(texture, 3)
            rd.draw(rb.VertexArray(), count=3)
        assert list(target.read()[0, 0]) == [255, 0, 0, 255], f"face {face}"
    np.testing.assert_array_equal(texture.read(), faces)  # read back as uploaded: first row the top


def test_border_color_reads_back(gl):
    texture = rd.Texture2D(np.zeros((2, 2, 4), np.uint8))
    assert texture.border_color == (0.0, 0.0, 0.0, 0.0)
    texture.border_color = (0.25, 0.5, 1, 0)
    assert texture.border_color == (0.25, 0.5, 1.0, 0.0)

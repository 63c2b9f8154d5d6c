"""Image data (decoding, NumPy arrays and views), textures over real GL textures, and their enumerations."""

import gc
import json
import os
import re
import textwrap

import numpy as np
import pytest
from PIL import Image

import renderer_bindings as rb
import zentrova
from conftest import (
    QUIET,
    cap_address_space_code,
    env_where_allocations_may_fail,
    env_with_sanitizer_options,
    run_python,
)
from wrong_types import NEITHER_TEXT_NOR_ARRAY, SETTINGS_OF_OTHER_TYPES

NEEDS_3D = "TextureData > numpy constructor only supports RGB and RGBA images for now"


def pixels(height, width, channels, seed=0):
    """Deterministic noise: any row, column or channel mix-up shows."""
    shape = (height, width, channels) if channels > 1 else (height, width)
    return np.random.default_rng(seed).integers(0, 256, shape, dtype=np.uint8)


def save(tmp_path, name, array, **options):
    path = tmp_path / name
    Image.fromarray(array).save(path, **options)
    return path


def encoded(tmp_path, name, array, **options):
    return save(tmp_path, name, array, **options).read_bytes()


# ------------------------------------------------------- decoding image files


@pytest.mark.parametrize("mode, channels, fmt", [("RGB", 3, rb.TextureFormat.RGB), ("RGBA", 4, rb.TextureFormat.RGBA)])
def test_png_decodes_to_exactly_the_pixels_pillow_wrote(tmp_path, mode, channels, fmt):
    expected = pixels(37, 23, channels)
    path = save(tmp_path, "image.png", expected)

    data = rb.TextureData(str(path))

    assert (data.width, data.height, data.channels) == (23, 37, channels)
    assert data.format == fmt
    assert data.storage == rb.StorageType.UINT_8
    assert data.image_path == str(path)
    np.testing.assert_array_equal(data.numpy(), expected)


@pytest.mark.parametrize(
    "mode, options",
    [("RGB", {"quality": 95}), ("RGB", {"quality": 80, "subsampling": 2}), ("L", {"quality": 95})],
)
def test_jpeg_decodes_to_rgb_within_decoder_tolerance_of_pillow(tmp_path, mode, options):
    source = pixels(41, 29, 3 if mode == "RGB" else 1, seed=5)
    path = save(tmp_path, "image.jpg", source, **options)
    expected = np.asarray(Image.open(path).convert("RGB"))

    data = rb.TextureData(str(path))

    assert (data.width, data.height, data.channels, data.format) == (29, 41, 3, rb.TextureFormat.RGB)
    difference = np.abs(data.numpy().astype(int) - expected.astype(int))
    assert difference.max() <= 2, f"largest difference {difference.max()}"


@pytest.mark.parametrize(
    "make, channels",
    [
        (lambda a: Image.fromarray(a[..., 0]), 3),  # grey
        (lambda a: Image.fromarray(a).convert("LA"), 4),
        (lambda a: Image.fromarray(a[..., :3]).convert("P", palette=Image.Palette.ADAPTIVE, colors=16), 3),
    ],
    ids=["grey", "grey-alpha", "palette"],
)
def test_png_of_other_colour_types_becomes_rgb_or_rgba(tmp_path, make, channels):
    image = make(pixels(13, 17, 4, seed=3))
    path = tmp_path / "image.png"
    image.save(path)
    expected = np.asarray(image.convert("RGBA" if channels == 4 else "RGB"))

    data = rb.TextureData(str(path))

    assert data.channels == channels
    np.testing.assert_array_equal(data.numpy(), expected)


def test_16_bit_png_is_scaled_to_8_bits_not_gamma_converted(tmp_path):
    grey = np.arange(4 * 256, dtype=np.uint16).reshape(4, 256) * 64
    path = tmp_path / "grey16.png"
    Image.fromarray(grey).save(path)
    assert Image.open(path).mode == "I;16"

    data = rb.TextureData(str(path))

    expected = np.round(grey / 257).astype(np.uint8)
    np.testing.assert_array_equal(data.numpy(), np.repeat(expected[..., None], 3, axis=2))


def test_path_may_be_bytes_or_bytearray(tmp_path):
    path = save(tmp_path, "image.png", pixels(2, 3, 3))
    for given in (bytes(path), bytearray(bytes(path))):
        assert rb.TextureData(given).width == 3


# ------------------------------------------------------ refusing broken files


def truncated(tmp_path, kind):
    data = encoded(tmp_path, "whole." + kind, pixels(40, 40, 3), **({"quality": 90} if kind == "jpg" else {}))
    return data[: len(data) // 2]


def corrupted_png(tmp_path):
    data = bytearray(encoded(tmp_path, "whole.png", pixels(40, 40, 3)))
    data[60:80] = bytes(b ^ 0x55 for b in data[60:80])  # inside the image data chunk
    return bytes(data)


def corrupted_jpeg(tmp_path):
    data = bytearray(encoded(tmp_path, "whole.jpg", pixels(40, 40, 3), quality=90))
    data[300:400] = bytes(b ^ 0x55 for b in data[300:400])  # tables and start of scan
    return bytes(data)


def oversized(tmp_path, kind, size):
    return encoded(tmp_path, "big." + kind, np.zeros((size[1], size[0], 3), np.uint8))


@pytest.mark.parametrize(
    "name, content, message",
    [
        ("cut.png", lambda p: truncated(p, "png"), "cannot decode PNG image"),
        ("cut.jpg", lambda p: truncated(p, "jpg"), "cannot decode JPEG image"),
        ("bad.png", corrupted_png, "cannot decode PNG image"),
        ("bad.jpg", corrupted_jpeg, "cannot decode JPEG image"),
        ("wide.png", lambda p: oversized(p, "png", (16385, 1)), "too large: 16385 x 1 pixels"),
        ("tall.jpg", lambda p: oversized(p, "jpg", (1, 16385)), "too large: 1 x 16385 pixels"),
        ("header.png", lambda p: encoded(p, "h.png", pixels(4, 4, 3))[:33], "cannot decode PNG image"),
        ("empty.png", lambda p: b"", "the file is empty"),
        ("text.png", lambda p: b"not an image at all", "neither a PNG nor a JPEG"),
    ],
)
def test_broken_and_oversized_files_raise_runtime_error_naming_the_file(tmp_path, name, content, message):
    path = tmp_path / name
    path.write_bytes(content(tmp_path))
    with pytest.raises(RuntimeError, match=re.escape(message)) as error:
        rb.TextureData(str(path))
    assert name in str(error.value)


def test_the_size_limit_itself_is_accepted(tmp_path):
    path = save(tmp_path, "edge.png", np.zeros((1, 16384, 3), np.uint8))
    assert rb.TextureData(str(path)).width == 16384


@pytest.mark.parametrize(
    "path, error, message",
    [
        ("missing.png", RuntimeError, "No such file or directory"),
        (".", RuntimeError, "it is a directory"),
        ("/dev/null", RuntimeError, "not a regular file"),
        (None, ValueError, "needs an image path"),
        ("image.png\0.jpg", ValueError, "NUL character"),
    ],
)
@pytest.mark.parametrize("make", [rb.TextureData, rb.Texture], ids=["TextureData", "Texture"])
def test_paths_that_name_no_image_raise_clear_errors(tmp_path, monkeypatch, gl, make, path, error, message):
    monkeypatch.chdir(tmp_path)
    save(tmp_path, "image.png", pixels(2, 2, 3))  # what a path cut at the NUL would open
    with pytest.raises(error, match=re.escape(message)):
        make(path)


@pytest.mark.parametrize("argument", NEITHER_TEXT_NOR_ARRAY)
def test_arguments_neither_text_nor_arrays_raise_type_error(argument):
    with pytest.raises(TypeError):
        rb.TextureData(argument)


FUZZ_SCRIPT = textwrap.dedent(
    """
    import io, sys
    import numpy as np
    from PIL import Image
    import renderer_bindings as rb

    rng = np.random.default_rng(7)
    folder = sys.argv[1]
    sources = []
    for fmt, mode, options in [("PNG", "RGB", {}), ("PNG", "RGBA", {}), ("JPEG", "RGB", {"quality": 90}),
                               ("JPEG", "RGB", {"quality": 75, "progressive": True})]:
        array = rng.integers(0, 256, (24, 31, len(mode)), dtype=np.uint8)
        buffer = io.BytesIO()
        Image.fromarray(array, mode).save(buffer, fmt, **options)
        sources.append(buffer.getvalue())

    outcomes = {"decoded": 0, "refused": 0}
    def attempt(data, n):
        path = f"{folder}/case{n}"
        with open(path, "wb") as f:
            f.write(data)
        try:
            image = rb.TextureData(path)
            assert image.numpy().shape == (image.height, image.width, image.channels)
            outcomes["decoded"] += 1
        except RuntimeError:
            outcomes["refused"] += 1

    n = 0
    for data in sources:
        for cut in range(0, len(data), max(1, len(data) // 60)):
            attempt(data[:cut], n); n += 1
        for _ in range(150):
            mutated = bytearray(data)
            for position in rng.integers(0, len(data), rng.integers(1, 8)):
                mutated[position] = rng.integers(0, 256)
            attempt(bytes(mutated), n); n += 1
    print(outcomes["decoded"], outcomes["refused"])
    """
)


def test_truncated_and_mutated_files_never_crash(tmp_path):
    """Hundreds of cut and byte-flipped PNG and JPEG files: each decodes or raises RuntimeError."""
    result = run_python(FUZZ_SCRIPT, tmp_path, timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    decoded, refused = map(int, result.stdout.split())
    assert refused > 200 and decoded > 0


# ----------------------------------------------------- TextureData from arrays


def test_array_axes_become_height_width_channels():
    data = rb.TextureData(np.zeros((480, 640, 4), np.uint8))
    assert (data.width, data.height, data.channels) == (640, 480, 4)
    assert data.format == rb.TextureFormat.RGBA
    assert data.storage == rb.StorageType.UINT_8
    assert data.image_path == ""


@pytest.mark.parametrize("shape", [(2, 3), (6,), ()])
def test_arrays_of_fewer_than_three_dimensions_are_refused(shape):
    with pytest.raises(RuntimeError) as error:
        rb.TextureData(np.zeros(shape, np.uint8))
    assert str(error.value) == NEEDS_3D


@pytest.mark.parametrize(
    "shape, size",
    [((2, 3, 1), (3, 2, 1)), ((2, 3, 4, 5), (3, 2, 4)), ((0, 3, 3), (3, 0, 3))],
)
def test_three_or_more_dimensions_are_accepted(shape, size):
    array = np.arange(np.prod(shape), dtype=np.uint8).reshape(shape)
    data = rb.TextureData(array)
    assert (data.width, data.height, data.channels) == size
    # Further axes are ignored: the pixels are the first height x width x channels bytes.
    np.testing.assert_array_equal(data.numpy().ravel(), array.ravel()[: np.prod(size)])


def test_an_empty_further_axis_is_refused_rather_than_read_past():
    with pytest.raises(ValueError, match="axis beyond the third is empty"):
        rb.TextureData(np.zeros((2, 3, 4, 0), np.uint8))


@pytest.mark.smoke
@pytest.mark.parametrize(
    "given, expected",
    [
        ([[[255, 0, 0]]], np.array([[[255, 0, 0]]], np.uint8)),
        (np.array([[[1.9, 300.0, -1.0]]]), np.array([[[1.9, 300.0, -1.0]]]).astype(np.uint8)),
        (np.array([[[True, False, True]]]), np.array([[[1, 0, 1]]], np.uint8)),
    ],
    ids=["nested-list", "float64-unchecked-cast", "bool"],
)
def test_array_likes_and_other_dtypes_are_cast_to_uint8(given, expected):
    np.testing.assert_array_equal(rb.TextureData(given).numpy(), expected)


@pytest.mark.parametrize(
    "view",
    [
        lambda a: a.transpose(1, 0, 2),
        lambda a: a[::-1, ::-2],
        lambda a: np.asfortranarray(a),
        lambda a: a[:, :, ::-1],
        lambda a: np.broadcast_to(a[:1, :1], (3, 5, 3)),
    ],
    ids=["transposed", "reversed-strided", "fortran", "channels-reversed", "broadcast"],
)
def test_any_array_layout_is_read_in_its_logical_order(view):
    array = view(pixels(6, 10, 3))
    data = rb.TextureData(array)
    assert (data.height, data.width, data.channels) == array.shape
    np.testing.assert_array_equal(data.numpy(), np.ascontiguousarray(array))


@pytest.mark.parametrize("axis", [0, 1, 2])
def test_extents_beyond_32_bits_raise_overflow_error(axis):
    shape = [1, 1, 1]
    shape[axis] = 2**31
    huge = np.broadcast_to(np.zeros((1, 1, 1), np.uint8), shape)  # no memory behind it
    with pytest.raises(OverflowError, match=f"axis {axis} has 2147483648 elements"):
        rb.TextureData(huge)


def test_texture_data_keeps_its_own_copy_of_the_array():
    array = pixels(4, 4, 3)
    data = rb.TextureData(array)
    array[:] = 0
    del array
    gc.collect()
    assert data.numpy().any()


# ----------------------------------------------------------- the NumPy view


class DerivedTextureData(rb.TextureData):
    pass


# Large images live in memory mapped for them alone; a subclass takes pybind11's general path.
@pytest.mark.smoke
@pytest.mark.parametrize(
    "make, height, width, channels",
    [
        (rb.TextureData, 480, 640, 3),
        (rb.TextureData, 3001, 2900, 4),
        (DerivedTextureData, 480, 640, 3),
    ],
)
def test_numpy_view_has_image_shape_and_strides_and_shares_memory(make, height, width, channels):
    array = pixels(height, width, channels)
    data = make(array)
    view = data.numpy()
    assert view.shape == (height, width, channels)
    assert view.strides == (width * channels, channels, 1)
    assert view.dtype == np.uint8
    assert view.flags.writeable and view.flags.c_contiguous and not view.flags.owndata
    assert view.base is data
    np.testing.assert_array_equal(view, array)

    view[0, 0, 0] = 7
    view[-1, -1, -1] = 9
    again = data.numpy()
    assert again is not view
    assert (again[0, 0, 0], again[-1, -1, -1]) == (7, 9)
    assert np.shares_memory(again, view)


def test_numpy_view_keeps_the_data_alive(tmp_path):
    expected = pixels(5, 7, 4)
    data = rb.TextureData(str(save(tmp_path, "image.png", expected)))
    view = data.numpy()
    del data
    gc.collect()
    np.testing.assert_array_equal(view, expected)
    assert view.base.width == 7


def test_numpy_of_an_image_without_pixels_is_a_separate_empty_array():
    data = rb.TextureData(np.zeros((0, 4, 3), np.uint8))
    view = data.numpy()
    assert view.shape == (0, 4, 3) and view.dtype == np.uint8
    assert view.base is None


def test_properties_are_read_only_and_repr_comes_from_the_renderer(tmp_path):
    path = save(tmp_path, "image.png", pixels(2, 3, 4))
    data = rb.TextureData(str(path))
    for name in ("width", "height", "channels", "format", "storage", "image_path"):
        with pytest.raises(AttributeError):
            setattr(data, name, getattr(data, name))
    with pytest.raises(AttributeError):
        data.anything = 1
    assert repr(data) == (
        f'TextureData(width=3, height=2, channels=4, format=RGBA, storage=UINT_8, image_path="{path}")'
    )
    assert callable(data.numpy)


# --------------------------------------------------------- check_image_shape


def logged_shape_lines(capfd):
    return re.findall(r"((?:shape|stride)-\(\d+\) = -?\d+)", capfd.readouterr().err)


@pytest.mark.parametrize(
    "image, lines",
    [
        (
            np.zeros((2, 3, 4), np.uint8),
            ["shape-(0) = 2", "shape-(1) = 3", "shape-(2) = 4", "stride-(0) = 12", "stride-(1) = 4", "stride-(2) = 1"],
        ),
        (np.zeros((2, 3), np.uint8).T, ["shape-(0) = 3", "shape-(1) = 2", "stride-(0) = 1", "stride-(1) = 3"]),
        (np.zeros((4,), np.float64), ["shape-(0) = 4", "stride-(0) = 1"]),  # cast to uint8 first
        (7, []),
    ],
    ids=["3d", "transposed-2d", "float64", "scalar"],
)
@pytest.mark.skipif(
    os.environ.get("RENDERER_LOG_LEVEL", "info") not in ("trace", "debug", "info", ""),
    reason="info messages are switched off by RENDERER_LOG_LEVEL",
)
def test_check_image_shape_logs_extents_then_strides(capfd, image, lines):
    capfd.readouterr()
    assert rb.check_image_shape(image) is None
    assert logged_shape_lines(capfd) == lines


def test_check_image_shape_refuses_what_numpy_cannot_convert(capfd):
    capfd.readouterr()
    with pytest.raises(TypeError):
        rb.check_image_shape({})
    assert logged_shape_lines(capfd) == []


# ------------------------------------------------------------------- Texture


@pytest.fixture
def bound_texture(gl):
    """Reads the GL state of a texture through unit 0, leaving the binding and pack state as they were."""
    previous_unit = gl.glGetIntegerv(gl.GL_ACTIVE_TEXTURE)
    previous_alignment = gl.glGetIntegerv(gl.GL_PACK_ALIGNMENT)
    gl.glPixelStorei(gl.GL_PACK_ALIGNMENT, 1)

    def read(texture):
        texture.Bind()
        return gl

    yield read
    gl.glBindTexture(gl.GL_TEXTURE_2D, 0)
    gl.glActiveTexture(previous_unit)
    gl.glPixelStorei(gl.GL_PACK_ALIGNMENT, previous_alignment)


def gl_pixels(gl, channels, height, width):
    """The bound texture's level 0, read as RGBA (missing components read 0, alpha 255), cut to `channels`."""
    raw = gl.glGetTexImage(gl.GL_TEXTURE_2D, 0, gl.GL_RGBA, gl.GL_UNSIGNED_BYTE)
    rgba = np.frombuffer(raw, np.uint8).reshape(height, width, 4)
    assert (rgba[..., channels:3] == 0).all() and (channels == 4 or (rgba[..., 3] == 255).all())
    return rgba[..., :channels]


@pytest.mark.smoke
@pytest.mark.parametrize(
    "channels, internal, gl_internal",
    [(1, "RED", "GL_R8"), (2, "RG", "GL_RG8"), (3, "RGB", "GL_RGB8"), (4, "RGBA", "GL_RGBA8")],
)
def test_texture_holds_the_pixels_of_its_data_in_gl(bound_texture, channels, internal, gl_internal):
    expected = pixels(9, 7, channels, seed=channels).reshape(9, 7, channels)
    texture = rb.Texture(rb.TextureData(expected))
    assert texture.internal_format == getattr(rb.TextureIntFormat, internal)

    gl = bound_texture(texture)
    assert gl.glGetTexLevelParameteriv(gl.GL_TEXTURE_2D, 0, gl.GL_TEXTURE_INTERNAL_FORMAT) == getattr(gl, gl_internal)
    np.testing.assert_array_equal(gl_pixels(gl, channels, 9, 7), expected)


def test_texture_of_a_large_image_holds_its_pixels_in_gl(bound_texture):
    expected = pixels(3001, 2900, 4, seed=5)  # over 32 MiB: pixel memory mapped for the image alone
    texture = rb.Texture(rb.TextureData(expected))
    np.testing.assert_array_equal(gl_pixels(bound_texture(texture), 4, 3001, 2900), expected)


def address_space_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))


@pytest.mark.parametrize("page_offset", [0, 16, 4095])
def test_large_texture_data_copies_from_any_offset_in_a_page_and_gives_its_memory_back(page_offset):
    expected = pixels(3001, 2900, 4, seed=6)  # over 32 MiB: pixel memory mapped for the image alone
    raw = np.empty(expected.nbytes + 8192, np.uint8)
    start = (-raw.ctypes.data) % 4096 + page_offset
    image = raw[start : start + expected.nbytes].reshape(expected.shape)
    image[...] = expected
    rb.TextureData(image)
    before = address_space_kib()
    for _ in range(3):
        data = rb.TextureData(image)
        np.testing.assert_array_equal(data.numpy(), expected)
        del data
    assert address_space_kib() - before < expected.nbytes // 1024


# Unpack state other GL code may leave behind, each value one that would garble a tightly packed upload.
FOREIGN_UNPACK_STATE = {
    "GL_UNPACK_ALIGNMENT": 8,
    "GL_UNPACK_ROW_LENGTH": 11,
    "GL_UNPACK_SKIP_ROWS": 2,
    "GL_UNPACK_SKIP_PIXELS": 1,
}
DEFAULT_UNPACK_STATE = {
    "GL_UNPACK_ALIGNMENT": 4,
    "GL_UNPACK_ROW_LENGTH": 0,
    "GL_UNPACK_SKIP_ROWS": 0,
    "GL_UNPACK_SKIP_PIXELS": 0,
}


def set_unpack_state(gl, state):
    for name, value in state.items():
        gl.glPixelStorei(getattr(gl, name), value)


def test_texture_upload_ignores_and_restores_the_callers_unpack_state(gl, bound_texture):
    unpack_buffer = gl.glGenBuffers(1)
    gl.glBindBuffer(gl.GL_PIXEL_UNPACK_BUFFER, unpack_buffer)
    gl.glBufferData(gl.GL_PIXEL_UNPACK_BUFFER, 4096, np.full(4096, 77, np.uint8), gl.GL_STATIC_DRAW)
    set_unpack_state(gl, FOREIGN_UNPACK_STATE)
    try:
        expected = pixels(5, 7, 3, seed=11)  # rows of 21 bytes: no multiple of the alignment
        texture = rb.Texture(rb.TextureData(expected))
        state_after = {name: gl.glGetIntegerv(getattr(gl, name)) for name in FOREIGN_UNPACK_STATE}
        buffer_after = gl.glGetIntegerv(gl.GL_PIXEL_UNPACK_BUFFER_BINDING)
    finally:
        gl.glBindBuffer(gl.GL_PIXEL_UNPACK_BUFFER, 0)
        gl.glDeleteBuffers(1, [unpack_buffer])
        set_unpack_state(gl, DEFAULT_UNPACK_STATE)
    assert state_after == FOREIGN_UNPACK_STATE
    assert buffer_after == unpack_buffer
    np.testing.assert_array_equal(gl_pixels(bound_texture(texture), 3, 5, 7), expected)


def test_texture_from_a_file_holds_the_decoded_pixels(bound_texture, tmp_path):
    expected = pixels(6, 11, 4)
    texture = rb.Texture(str(save(tmp_path, "image.png", expected)))
    assert texture.texture_data().image_path.endswith("image.png")
    np.testing.assert_array_equal(gl_pixels(bound_texture(texture), 4, 6, 11), expected)


def test_texture_defaults_in_python_and_in_gl(bound_texture):
    texture = rb.Texture(rb.TextureData(pixels(4, 4, 3)))
    assert texture.min_filter == rb.TextureFilter.LINEAR_MIPMAP_LINEAR
    assert texture.mag_filter == rb.TextureFilter.LINEAR
    assert texture.wrap_mode_u == rb.TextureWrap.REPEAT
    assert texture.wrap_mode_v == rb.TextureWrap.REPEAT
    assert list(texture.border_color) == [0, 0, 0, 0]

    gl = bound_texture(texture)
    parameter = lambda name: gl.glGetTexParameteriv(gl.GL_TEXTURE_2D, name)  # noqa: E731
    assert parameter(gl.GL_TEXTURE_MIN_FILTER) == gl.GL_LINEAR_MIPMAP_LINEAR
    assert parameter(gl.GL_TEXTURE_MAG_FILTER) == gl.GL_LINEAR
    assert parameter(gl.GL_TEXTURE_WRAP_S) == gl.GL_REPEAT
    assert parameter(gl.GL_TEXTURE_WRAP_T) == gl.GL_REPEAT
    assert list(gl.glGetTexParameterfv(gl.GL_TEXTURE_2D, gl.GL_TEXTURE_BORDER_COLOR)) == [0, 0, 0, 0]
    # Mipmaps were generated: level 1 of a 4 x 4 image is 2 x 2.
    assert gl.glGetTexLevelParameteriv(gl.GL_TEXTURE_2D, 1, gl.GL_TEXTURE_WIDTH) == 2


SETTER_CASES = [
    ("min_filter", member, "GL_TEXTURE_MIN_FILTER", "GL_" + member) for member in rb.TextureFilter.__members__
]
SETTER_CASES += [("mag_filter", member, "GL_TEXTURE_MAG_FILTER", "GL_" + member) for member in ["NEAREST", "LINEAR"]]
SETTER_CASES += [
    (prop, member, gl_name, gl_value)
    for prop, gl_name in [("wrap_mode_u", "GL_TEXTURE_WRAP_S"), ("wrap_mode_v", "GL_TEXTURE_WRAP_T")]
    for member, gl_value in [
        ("REPEAT_MIRROR", "GL_MIRRORED_REPEAT"),
        ("CLAMP_TO_EDGE", "GL_CLAMP_TO_EDGE"),
        ("CLAMP_TO_BORDER", "GL_CLAMP_TO_BORDER"),
        ("REPEAT", "GL_REPEAT"),
    ]
]


@pytest.mark.parametrize("prop, member, gl_name, gl_value", SETTER_CASES)
def test_each_sampling_setter_changes_the_gl_texture_at_once(gl, bound_texture, prop, member, gl_name, gl_value):
    texture = rb.Texture(rb.TextureData(pixels(4, 4, 3)))
    other = rb.Texture(rb.TextureData(pixels(2, 2, 3)))
    enum = rb.TextureFilter if "filter" in prop else rb.TextureWrap
    if member in ("LINEAR", "LINEAR_MIPMAP_LINEAR", "REPEAT"):  # move away from the default first
        setattr(texture, prop, enum.NEAREST if enum is rb.TextureFilter else enum.CLAMP_TO_EDGE)

    other.Bind()
    bound_before = gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D)
    setattr(texture, prop, getattr(enum, member))
    assert gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D) == bound_before  # the setter put the binding back

    assert getattr(texture, prop) == getattr(enum, member)
    assert bound_texture(texture).glGetTexParameteriv(gl.GL_TEXTURE_2D, getattr(gl, gl_name)) == getattr(gl, gl_value)


def test_border_color_is_set_in_gl_and_read_back_as_a_copy(bound_texture):
    texture = rb.Texture(rb.TextureData(pixels(2, 2, 4)))
    texture.border_color = zentrova.Vector4f(0.25, 0.5, 0.75, 1.0)

    gl = bound_texture(texture)
    assert list(gl.glGetTexParameterfv(gl.GL_TEXTURE_2D, gl.GL_TEXTURE_BORDER_COLOR)) == [0.25, 0.5, 0.75, 1.0]
    color = texture.border_color
    color.x = 0.0
    assert texture.border_color == zentrova.Vector4f(0.25, 0.5, 0.75, 1.0)


@pytest.mark.parametrize("prop, value", SETTINGS_OF_OTHER_TYPES)
def test_setters_refuse_values_of_other_types_and_change_nothing(gl, prop, value):
    texture = rb.Texture(rb.TextureData(pixels(2, 2, 3)))
    before = repr(texture)
    with pytest.raises(TypeError):
        setattr(texture, prop, value)
    assert repr(texture) == before


@pytest.mark.parametrize(
    "prop, value, message",
    [
        ("mag_filter", rb.TextureFilter.LINEAR_MIPMAP_LINEAR, "magnification uses no mipmaps"),
        ("mag_filter", rb.TextureFilter.NEAREST_MIPMAP_NEAREST, "magnification uses no mipmaps"),
        ("min_filter", rb.TextureFilter(17), "filter 17 names no OpenGL value"),
        ("wrap_mode_u", rb.TextureWrap(9), "wrap mode 9 names no OpenGL value"),
    ],
)
def test_values_gl_cannot_take_raise_value_error_and_change_nothing(bound_texture, prop, value, message):
    texture = rb.Texture(rb.TextureData(pixels(2, 2, 3)))
    before = repr(texture)
    with pytest.raises(ValueError, match=message):
        setattr(texture, prop, value)
    assert repr(texture) == before
    gl = bound_texture(texture)
    assert gl.glGetTexParameteriv(gl.GL_TEXTURE_2D, gl.GL_TEXTURE_MAG_FILTER) == gl.GL_LINEAR


def test_internal_format_is_read_only(gl):
    texture = rb.Texture(rb.TextureData(pixels(2, 2, 3)))
    with pytest.raises(AttributeError):
        texture.internal_format = rb.TextureIntFormat.RGBA


def test_bind_and_unbind_use_texture_unit_0(gl):
    texture = rb.Texture(rb.TextureData(pixels(3, 7, 3)))
    gl.glActiveTexture(gl.GL_TEXTURE3)
    texture.Bind()
    assert gl.glGetIntegerv(gl.GL_ACTIVE_TEXTURE) == gl.GL_TEXTURE0
    assert gl.glGetTexLevelParameteriv(gl.GL_TEXTURE_2D, 0, gl.GL_TEXTURE_WIDTH) == 7  # this texture is bound
    texture.Unbind()
    assert gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D) == 0


def test_texture_data_is_the_same_object_and_outlives_the_script_reference(gl):
    data = rb.TextureData(pixels(3, 5, 4))
    texture = rb.Texture(data)
    assert texture.texture_data() is data
    assert callable(texture.texture_data) and not isinstance(texture.texture_data, rb.TextureData)

    del data
    gc.collect()
    kept = texture.texture_data()
    assert (kept.width, kept.height) == (5, 3)
    assert kept.numpy().shape == (3, 5, 4)


@pytest.mark.parametrize(
    "argument, error, message",
    [
        (rb.TextureData(np.zeros((2, 2, 5), np.uint8)), ValueError, "5 channels: it takes 1 to 4"),
        (5, TypeError, None),
        (np.zeros((2, 2, 3), np.uint8), TypeError, None),
    ],
)
def test_texture_refuses_what_it_cannot_upload(gl, argument, error, message):
    with pytest.raises(error, match=message):
        rb.Texture(argument)


def test_texture_of_an_image_without_pixels(bound_texture):
    texture = rb.Texture(rb.TextureData(np.zeros((0, 3, 4), np.uint8)))
    gl = bound_texture(texture)
    assert gl.glGetTexLevelParameteriv(gl.GL_TEXTURE_2D, 0, gl.GL_TEXTURE_HEIGHT) == 0


CONTEXT_SCRIPT = textwrap.dedent(
    """
    import numpy as np
    import renderer_bindings as rb
    data = rb.TextureData(np.zeros((2, 2, 3), np.uint8))
    try:
        rb.Texture(data)
    except RuntimeError as error:
        print("no context:", error)
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    texture = rb.Texture(data)
    del window
    try:
        texture.min_filter = rb.TextureFilter.NEAREST
    except RuntimeError as error:
        print("window gone:", error)
    print("filter kept:", texture.min_filter)
    del texture
    print("done")
    """
)


def test_textures_without_a_live_context_raise_instead_of_crashing(egl_window):
    result = run_python(CONTEXT_SCRIPT)
    assert result.returncode == 0, result.stderr[-2000:]
    lines = result.stdout.splitlines()
    assert lines[0] == "no context: no current OpenGL context: create a Window first"
    assert lines[1].startswith("window gone: Texture can no longer be used")
    assert lines[2:] == ["filter kept: TextureFilter.LINEAR_MIPMAP_LINEAR", "done"]


# ---------------------------------------------------------------- hostile files
# Each runs in a child with a time limit: a FIFO or device read the old way blocks or never ends.

# The largest file an image of up to 16384 x 16384 pixels needs (README, "Files").
MAX_IMAGE_FILE_BYTES = 16384 * (1 + 16384 * 8) * 9 // 8

HOSTILE_FILE_SCRIPT = textwrap.dedent(
    """
    import json, os, resource, socket, sys
    import renderer_bindings as rb

    os.chdir(sys.argv[1])
    os.mkfifo("fifo")
    os.mkdir(b"dir-\\xff")
    socket.socket(socket.AF_UNIX).bind("socket")
    for name, size, start in [("huge.bin", 6 << 30, b"not an image"), ("huge.png", int(sys.argv[2]) + 1,
                              b"\\x89PNG\\r\\n\\x1a\\n"), ("huge.jpg", 4 << 30, b"\\xff\\xd8\\xff\\xe0")]:
        with open(name, "wb") as f:
            f.write(start)
            f.truncate(size)  # sparse: no disk, no memory
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    peak_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    loaders = {"TextureData": rb.TextureData, "Texture": rb.Texture,
               "TextureManager.LoadTexture": lambda path: rb.TextureManager().LoadTexture("t", path)}
    for path in json.loads(sys.argv[3]):
        path = path.encode("latin-1") if path.startswith("b:") else path  # bytes name: "b:" + its bytes
        path = path[2:] if isinstance(path, bytes) else path
        for loader, load in loaders.items():
            try:
                load(bytearray(path) if loader == "Texture" and isinstance(path, bytes) else path)
                outcome = {"raised": None}
            except Exception as error:
                outcome = {"raised": type(error).__name__, "message": str(error)}
            print(json.dumps({"path": repr(path), "loader": loader, **outcome}), flush=True)
    peak_growth = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024 - peak_before
    print(json.dumps({"path": "peak growth", "bytes": peak_growth}))
    """
)

HOSTILE_FILES = {
    "fifo": ("cannot read image file 'fifo': it is a FIFO (named pipe), not a regular file"),
    "socket": ("cannot read image file 'socket': it is a socket, not a regular file"),
    "/dev/zero": ("cannot read image file '/dev/zero': it is a character device, not a regular file"),
    "huge.bin": ("cannot decode image file 'huge.bin': it is neither a PNG nor a JPEG image"),
    "huge.png": (
        f"cannot read image file 'huge.png': it holds {MAX_IMAGE_FILE_BYTES + 1} bytes, more than any image "
        f"of up to 16384 x 16384 pixels needs ({MAX_IMAGE_FILE_BYTES})"
    ),
    "huge.jpg": (f"cannot read image file 'huge.jpg': it holds {4 << 30} bytes, more than"),
    "b:dir-\xff": "cannot read image file 'dir-\\xff': it is a directory",
    "b:gone-\xc3\x28.png": "cannot open image file 'gone-\\xc3(.png': No such file or directory",
    "b:\xed\xa0\x80\xf5.png": "cannot open image file '\\xed\\xa0\\x80\\xf5.png': No such file or directory",
}


@pytest.fixture(scope="module")
def hostile_file_outcomes(egl_window, tmp_path_factory):
    folder = tmp_path_factory.mktemp("hostile")
    child = run_python(
        HOSTILE_FILE_SCRIPT,
        folder,
        MAX_IMAGE_FILE_BYTES,
        json.dumps(list(HOSTILE_FILES)),
        env={**env_with_sanitizer_options("quarantine_size_mb=0"), **QUIET},
    )
    lines = [json.loads(line) for line in child.stdout.splitlines() if line.startswith("{")]
    return {(line.pop("path"), line.pop("loader", None)): line for line in lines}, child


@pytest.mark.parametrize("loader", ["TextureData", "Texture", "TextureManager.LoadTexture"])
@pytest.mark.parametrize("path", HOSTILE_FILES)
def test_hostile_paths_are_refused_at_once_with_a_message_naming_them(hostile_file_outcomes, path, loader):
    outcomes, child = hostile_file_outcomes
    shown = repr(path[2:].encode("latin-1") if path.startswith("b:") else path)
    assert (shown, loader) in outcomes, f"exit {child.returncode}\n{child.stderr[-3000:]}"
    outcome = outcomes[shown, loader]
    assert outcome["raised"] == "RuntimeError"
    assert HOSTILE_FILES[path] in outcome["message"]


def test_huge_files_are_refused_without_being_read(hostile_file_outcomes):
    outcomes, child = hostile_file_outcomes
    assert child.returncode == 0, child.stderr[-3000:]
    # Reading any of them would take 2.25 GiB or more.
    assert outcomes["peak growth", None]["bytes"] < 256 << 20


def test_an_image_under_an_undecodable_name_loads(tmp_path):
    name = os.fsencode(str(tmp_path)) + b"/\xff\xfe.png"
    with open(name, "wb") as f:
        f.write(encoded(tmp_path, "plain.png", pixels(3, 5, 3)))
    for path in (name, bytearray(name)):
        data = rb.TextureData(path)
        assert data.numpy().tolist() == pixels(3, 5, 3).tolist()
        with pytest.raises(UnicodeDecodeError):  # the module's texts are UTF-8
            data.image_path


SWAP_SCRIPT = textwrap.dedent(
    """
    import os, shutil, sys, threading
    import renderer_bindings as rb

    os.chdir(sys.argv[1])
    shutil.copyfile("image.png", "target")
    stop = threading.Event()
    swaps = 0
    def swap():
        # The name is a PNG, then a FIFO, then a PNG again, each put in place in one step.
        global swaps
        while not stop.is_set():
            shutil.copyfile("image.png", "next")
            os.replace("next", "target")
            os.mkfifo("next")
            os.replace("next", "target")
            swaps += 1
    sys.setswitchinterval(1e-4)
    threading.Thread(target=swap, daemon=True).start()
    outcomes = {}
    while swaps < 300:
        try:
            rb.TextureData("target")
            outcome = "decoded"
        except RuntimeError as error:
            outcome = str(error)
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
    stop.set()
    print(swaps >= 300, outcomes)
    """
)


def test_a_fifo_swapped_in_for_the_image_never_blocks(tmp_path):
    save(tmp_path, "image.png", pixels(2, 2, 3))
    result = run_python(SWAP_SCRIPT, tmp_path, env=QUIET)
    assert result.returncode == 0, result.stderr[-2000:]
    swapped, outcomes = result.stdout.split(" ", 1)
    assert swapped == "True"
    fifo = "cannot read image file 'target': it is a FIFO (named pipe), not a regular file"
    assert set(eval(outcomes)) <= {"decoded", fifo}, outcomes


OUT_OF_MEMORY_TEXTURE_SCRIPT = """
    import numpy as np
    import renderer_bindings as rb
    from OpenGL import GL
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    data = rb.TextureData(np.zeros((8192, 8192, 4), np.uint8))  # 256 MiB
    {cap}
    try:
        rb.Texture(data)
        print("made")
    except MemoryError as error:
        print(error)
    small = rb.Texture(rb.TextureData(np.zeros((2, 2, 3), np.uint8)))
    print(GL.glGetError(), small.internal_format == rb.TextureIntFormat.RGB)
    """


def test_texture_gl_out_of_memory_raises_memory_error(egl_window):
    cap = textwrap.indent(cap_address_space_code(128 << 20), " " * 4).strip()
    result = run_python(OUT_OF_MEMORY_TEXTURE_SCRIPT.format(cap=cap), env=env_where_allocations_may_fail())
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.splitlines() == [
        "Texture of 8192 x 8192 pixels (268435456 bytes) could not be made: OpenGL is out of memory "
        "(GL_OUT_OF_MEMORY) for its pixels",
        "0 True",
    ]

"""WindowConfig, Window and their text forms; real frames on the headless and the GLFW back-end."""

import gc
import math
import os
import subprocess
import time

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
import zentrova
from conftest import needs_display, run_python

B = rb.WindowBackend

# ---------------------------------------------------------------- WindowConfig


def test_config_defaults():
    config = rb.WindowConfig()
    assert config.backend == B.TYPE_NONE
    assert (config.width, config.height) == (1024, 768)
    assert config.title == "Application Window"
    assert list(config.clear_color) == [np.float32(0.2)] * 3 + [1.0]
    assert (config.gl_version_major, config.gl_version_minor) == (3, 3)


def test_config_repr_default():
    assert repr(rb.WindowConfig()).split("\n") == [
        "<WindowConfig",
        '  title: "Application Window"',
        "  width: 1024",
        "  height: 768",
        "  backend: TYPE_NONE",
        "  clear_color: Vector4f(0.2, 0.2, 0.2, 1)",
        "  gl_version_major: 3",
        "  gl_version_minor: 3",
        ">",
    ]


def test_config_repr_shows_title_unescaped_and_negative_sizes():
    config = rb.WindowConfig()
    config.title = 'say "hi"\nthere'
    config.width = -5
    text = repr(config)
    assert '  title: "say "hi"\nthere"\n  width: -5\n' in text
    assert str(config) == text


@pytest.mark.parametrize(
    "component, text",
    [
        (0.2, "0.2"), (1.0, "1"), (0.0, "0"), (-0.0, "-0"), (0.5, "0.5"), (1 / 3, "0.333333"),
        (100000.0, "100000"), (1234567.0, "1.23457e+06"), (0.00001, "1e-05"),
        (math.inf, "inf"), (-math.inf, "-inf"), (math.nan, "nan"), (-math.nan, "-nan"),
    ],
)  # fmt: skip
def test_vector_text_form_in_repr(component, text):
    config = rb.WindowConfig()
    config.clear_color = zentrova.Vector4f(component, 0.0, 0.0, 1.0)
    assert f"  clear_color: Vector4f({text}, 0, 0, 1)\n" in repr(config)


def test_config_field_views_refer_to_the_record_and_keep_it_alive():
    config = rb.WindowConfig()
    color, backend = config.clear_color, config.backend
    config.backend = B.TYPE_EGL
    assert backend == B.TYPE_EGL
    color.x = 0.5
    assert config.clear_color.x == 0.5
    del config
    gc.collect()
    assert color.x == 0.5 and list(color)[3] == 1.0


@pytest.mark.parametrize(
    "field, value",
    [
        ("backend", 1), ("backend", None), ("clear_color", (1, 2, 3, 4)), ("clear_color", None),
        ("clear_color", np.zeros(4, np.float32)), ("width", 1.5), ("width", "7"), ("width", 2**31),
        ("height", -(2**31) - 1), ("gl_version_major", 2**40), ("title", "\ud800"), ("title", 5),
    ],
)  # fmt: skip
def test_config_rejects_values_that_do_not_convert(field, value):
    config = rb.WindowConfig()
    before = repr(config)
    with pytest.raises(TypeError):
        setattr(config, field, value)
    assert repr(config) == before


def test_config_setters_store_unchecked_and_accept_bytes():
    config = rb.WindowConfig()
    config.width, config.height, config.gl_version_minor = -5, 2**31 - 1, 0
    config.backend = B.TYPE_EGL
    assert (config.width, config.height, config.gl_version_minor) == (-5, 2**31 - 1, 0)
    assert config.backend == B.TYPE_EGL and config.backend != 2
    config.title = b"raw"
    assert config.title == "raw"
    config.title = bytearray(b"arr")
    assert config.title == "arr"
    config.title = b"\xff\xfe"
    with pytest.raises(UnicodeDecodeError):
        config.title
    with pytest.raises(UnicodeDecodeError):
        repr(config)


def test_config_construction_and_deletion_errors():
    with pytest.raises(TypeError):
        rb.WindowConfig(1)
    with pytest.raises(AttributeError):
        del rb.WindowConfig().width


# ---------------------------------------------------------------- Window (headless)


@pytest.fixture
def window():
    return rb.Window(32, 24, B.TYPE_EGL)


def read_pixel(x, y):
    from OpenGL import GL

    return np.frombuffer(GL.glReadPixels(x, y, 1, 1, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE), np.uint8)


def assert_frame_cleared_to(window, color):
    window.SetClearColor(color)
    window.Begin()
    centre = read_pixel(window.width // 2, window.height // 2)
    window.End()
    assert np.abs(centre / 255.0 - np.asarray(color)).max() <= 1 / 255 + 1e-6, centre


@pytest.mark.smoke
def test_headless_frame_clears_to_the_clear_color(window):
    assert_frame_cleared_to(window, [0.25, 0.5, 0.75, 1.0])
    assert_frame_cleared_to(window, [1.0, 0.0, 0.0, 1.0])


def test_window_from_config_copies_it():
    config = rb.WindowConfig()
    config.backend, config.width, config.height, config.title = B.TYPE_EGL, 40, 30, "from config"
    window = rb.Window(config)
    config.width, config.title = 1, "changed"
    assert (window.width, window.height, window.title, window.backend) == (40, 30, "from config", B.TYPE_EGL)
    assert window.clear_color == config.clear_color


def test_window_keywords_and_repr(window):
    keyworded = rb.Window(width=16, height=8, backend=B.TYPE_EGL)
    assert (keyworded.width, keyworded.height) == (16, 8)
    assert repr(window).split("\n") == [
        "<Window",
        '  title: "Application Window"',
        "  active: True",
        "  width: 32",
        "  height: 24",
        "  clear_color: Vector4f(0.2, 0.2, 0.2, 1)",
        "  backend: TYPE_EGL",
        ">",
    ]


def test_set_clear_color_conversions(window):
    window.SetClearColor([0.1, 0.2, 0.3, 1])
    assert list(window.clear_color) == list(np.float32([0.1, 0.2, 0.3, 1]))
    window.SetClearColor(np.array([[1, 2], [3, 4]], np.float32))
    assert list(window.clear_color) == [1, 2, 3, 4]
    # Any memory layout is read in logical (row-major) order.
    window.SetClearColor(np.asfortranarray(np.array([[5, 6], [7, 8]], np.float64)))
    assert list(window.clear_color) == [5, 6, 7, 8]
    window.SetClearColor(np.arange(8, dtype=np.float32)[::-2])
    assert list(window.clear_color) == [7, 5, 3, 1]


@pytest.mark.parametrize("value", [[1, 2, 3], [], None, np.zeros((2, 3), np.float32)])
def test_set_clear_color_wrong_size_leaves_color_unchanged(window, value):
    with pytest.raises(RuntimeError, match=r"^Incompatible array size, expected 4 elements$"):
        window.SetClearColor(value)
    assert window.clear_color == zentrova.Vector4f(0.2, 0.2, 0.2, 1.0)


def test_set_clear_color_refuses_non_arrays(window):
    with pytest.raises(TypeError):
        window.SetClearColor({"r": 1})


def test_clear_color_is_a_fresh_copy_each_time(window):
    first, second = window.clear_color, window.clear_color
    assert first is not second
    first.x = 0.9
    assert window.clear_color.x == np.float32(0.2)


@pytest.mark.parametrize("name", ["active", "clear_color", "width", "height", "title", "backend"])
def test_window_properties_are_read_only(window, name):
    with pytest.raises(AttributeError):
        setattr(window, name, getattr(window, name))


@pytest.mark.parametrize(
    "args, kwargs",
    [((), {}), ((5,), {}), (("a",), {}), ((None,), {}), ((64, 64, 2), {}), ((2**31, 1), {}),
     ((64, 64), {"backend": None}), ((rb.WindowConfig(), 1), {})],
)  # fmt: skip
def test_window_constructor_mismatch_raises_type_error(args, kwargs):
    with pytest.raises(TypeError):
        rb.Window(*args, **kwargs)


@pytest.mark.parametrize("size", [(0, 10), (10, -1)])
def test_window_of_no_pixels_is_refused(size):
    with pytest.raises(ValueError, match="width and height must be positive"):
        rb.Window(*size, B.TYPE_EGL)


def test_request_close_clears_active_and_frames_still_run(window):
    window.EnableCursor()
    window.DisableCursor()
    window.RequestClose()
    assert window.active is False
    assert "  active: False\n" in repr(window)
    window.Begin()
    window.End()


def test_two_windows_render_independently():
    a, b = rb.Window(8, 8, B.TYPE_EGL), rb.Window(8, 8, B.TYPE_EGL)
    assert_frame_cleared_to(a, [1.0, 0.0, 0.0, 1.0])
    assert_frame_cleared_to(b, [0.0, 0.0, 1.0, 1.0])
    del b
    gc.collect()
    assert_frame_cleared_to(a, [0.0, 1.0, 0.0, 1.0])


# ---------------------------------------------------------------- choosing a back-end without a display


def test_without_display_glfw_is_refused_and_none_chooses_egl():
    result = run_python(
        """
        import renderer_bindings as rb
        print(rb.Window(rb.WindowConfig()).backend)
        try:
            rb.Window(64, 64)
        except RuntimeError as error:
            print(error)
        """,
        env={"DISPLAY": None, "WAYLAND_DISPLAY": None},
    )
    assert result.returncode == 0, result.stderr
    chosen, message = result.stdout.strip().split("\n")
    assert chosen == "WindowBackend.TYPE_EGL"
    assert message.startswith("cannot create a GLFW window:")
    assert "xvfb-run" in message and "TYPE_EGL" in message


def test_glfw_that_cannot_load_is_refused_naming_the_library_and_none_chooses_egl(tmp_path):
    # A libX11 the loader finds first but cannot load, as on a machine without one.
    (tmp_path / "libX11.so.6").write_bytes(b"not a library")
    env = dict(os.environ, LD_LIBRARY_PATH=str(tmp_path), DISPLAY=os.environ.get("DISPLAY", ":0"))
    result = run_python(
        """
        import renderer_bindings as rb
        print(rb.Window(16, 16, rb.WindowBackend.TYPE_NONE).backend)
        for attempt in range(2):
            try:
                rb.Window(64, 64, rb.WindowBackend.TYPE_GLFW)
            except RuntimeError as error:
                print(error)
        """,
        env=env,
    )
    assert result.returncode == 0, result.stderr
    chosen, first, second = result.stdout.strip().split("\n")
    assert chosen == "WindowBackend.TYPE_EGL"
    assert first == second
    assert first.startswith("cannot create a GLFW window: the GLFW back-end could not be loaded (")
    assert "libX11.so.6" in first and "WindowBackend.TYPE_EGL" in first


# ---------------------------------------------------------------- GLFW (needs a display, e.g. xvfb-run)


@needs_display
def test_glfw_frame_clears_to_the_clear_color():
    window = rb.Window(64, 48)
    assert window.backend == B.TYPE_GLFW
    assert_frame_cleared_to(window, [0.25, 0.5, 0.75, 1.0])
    assert rb.Window(rb.WindowConfig()).backend == B.TYPE_GLFW


@needs_display
def test_glfw_handler_exception_leaves_begin():
    config = rb.WindowConfig()
    config.backend = B.TYPE_GLFW
    config.title = f"resize-{os.getpid()}"
    config.width, config.height = 200, 150
    window = rb.Window(config)

    def handler(width, height):
        raise ValueError(f"resized to {width} x {height}")

    window.RegisterResizeCallback(handler)
    window.Begin()
    window.End()
    found = subprocess.run(["xdotool", "search", "--name", config.title], capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.split():
        pytest.skip("xdotool cannot find the window")
    subprocess.run(["xdotool", "windowsize", found.stdout.split()[0], "300", "250"], check=True)
    with pytest.raises(ValueError, match="resized to 300 x 250"):
        for _ in range(100):
            window.Begin()
            window.End()
            time.sleep(0.01)


# ---------------------------------------------------------------- windows at the version a task needs


def test_window_at_a_version_is_an_rb_window(egl_window):
    window = rd.window(16, 8, "egl", (4, 3), title="at 4.3")
    assert isinstance(window, rb.Window)
    assert (window.width, window.height) == (16, 8)
    window.Begin()
    program = rd.link_program(
        rb.Shader("c", rb.ShaderType.COMPUTE, "#version 430\nlayout(local_size_x = 1) in;\nvoid main() {}")
    )
    rd.dispatch(program, 1)
    egl_window.Begin()


@pytest.mark.parametrize(
    "arguments, error, words",
    [
        ((8, 8, "vulkan"), ValueError, "backend 'vulkan' is not one of 'auto', 'egl', 'glfw'"),
        ((8, 8, "egl", (3, 2)), ValueError, r"gl_version must be \(3, 3\) or newer"),
        ((8, 8, "egl", (9, 0)), RuntimeError, "9.0"),
    ],
)
def test_window_refusals_say_why(egl_window, arguments, error, words):
    with pytest.raises(error, match=words):
        rd.window(*arguments)
    egl_window.Begin()


def test_a_context_asked_for_3_3_does_what_its_driver_version_offers(egl_window):
    egl_window.Begin()
    from OpenGL import GL

    major, minor = (int(x) for x in GL.glGetString(GL.GL_VERSION).decode().split()[0].split(".")[:2])
    if (major, minor) < (4, 3):
        pytest.skip("the driver gives less than OpenGL 4.3 here")
    buffer = rd.Buffer(size=16)
    buffer.bind_base("storage", 0)
    rd.memory_barrier("storage")


def test_newer_features_name_the_driver_version_where_it_falls_short():
    out = run_python(
        """
        import os
        os.environ["MESA_GL_VERSION_OVERRIDE"] = "3.3"
        import renderer_draw as rd
        window = rd.window(8, 8, "egl")
        try:
            rd.Buffer(size=16).bind_base("shader_storage", 0)
        except RuntimeError as error:
            print(error)
        """
    )
    if out.returncode != 0 and "EGL" in out.stderr:
        pytest.skip("no headless EGL context here")
    assert out.returncode == 0, out.stderr
    assert "needs OpenGL 4.3, and the driver gives OpenGL 3.3" in out.stdout


@needs_display
def test_window_at_a_version_on_glfw(egl_window):
    window = rd.window(16, 16, "glfw", (3, 3), title="version check")
    assert window.backend == rb.WindowBackend.TYPE_GLFW and window.title == "version check"
    del window
    egl_window.Begin()

"""The module as a whole: its contents, the shared type registry, the exported GL loader, zentrova missing."""

import ctypes
import itertools
import os

import pytest

import renderer_bindings as rb
import zentrova
from child_programs import ZENTROVA_BLOCKED
from conftest import run_python

CONTENTS = [
    "WindowBackend", "WindowConfig", "Window",
    "KeyAction", "Keys", "ButtonAction", "Mouse",
    "ShaderType", "Shader", "Program",
    "ElementType", "BufferElement", "BufferLayout",
    "BufferUsage", "VertexBuffer", "IndexBuffer", "VertexArray",
    "TextureFormat", "StorageType", "TextureData", "check_image_shape",
    "TextureWrap", "TextureFilter", "TextureIntFormat", "Texture",
    "InputManager", "ShaderManager", "TextureManager",
    "ProjectionType", "ProjectionData", "Camera",
]  # fmt: skip


@pytest.mark.smoke
def test_contents_in_registration_order():
    names = [name for name in vars(rb) if not (name.startswith("__") and name.endswith("__"))]
    assert names == CONTENTS
    assert rb.__doc__ is None


@pytest.mark.parametrize("name", [n for n in CONTENTS if n != "check_image_shape"])
def test_types_are_scoped_to_the_module(name):
    cls = getattr(rb, name)
    assert cls.__module__ == "renderer_bindings"
    assert cls.__qualname__ == name


def test_unknown_attributes_cannot_be_added():
    config = rb.WindowConfig()
    with pytest.raises(AttributeError):
        config.colour = 1


def test_math_types_come_from_zentrova():
    assert type(rb.WindowConfig().clear_color) is zentrova.Vector4f


def test_glad_loader_is_exported_with_one_live_table(egl_window):
    lib = ctypes.CDLL(rb.__file__)
    for symbol in ("gladLoadGL", "gladLoaderLoadGL", "gladLoaderLoadEGL", "gladInstallGLDebug", "glad_glClear"):
        assert hasattr(lib, symbol), symbol
    # The table the module exports is the one the renderer filled: calling
    # through it works on the window's context.
    egl_window.Begin()
    get_error = ctypes.CFUNCTYPE(ctypes.c_uint)(ctypes.c_void_p.in_dll(lib, "glad_glGetError").value)
    get_integerv = ctypes.CFUNCTYPE(None, ctypes.c_uint, ctypes.POINTER(ctypes.c_int))(
        ctypes.c_void_p.in_dll(lib, "glad_glGetIntegerv").value
    )
    viewport = (ctypes.c_int * 4)()
    get_integerv(0x0BA2, viewport)  # GL_VIEWPORT
    assert list(viewport) == [0, 0, 64, 64]
    assert get_error() == 0


def test_import_without_zentrova_logs_once_and_fails_only_math_values():
    result = run_python(
        ZENTROVA_BLOCKED
        + """
    config = rb.WindowConfig()
    assert config.width == 1024
    window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
    window.SetClearColor([0.0, 0.0, 0.0, 1.0])  # NumPy parameters still work
    for owner in (config, window):
        try:
            owner.clear_color
        except TypeError:
            pass  # pybind11's message: test_pybind11_contract.py
        else:
            raise AssertionError("clear_color converted without zentrova")
    print("ok")
    """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"
    message = (
        "Didn't find required module zentrova. Won't be able to access fields that are zentrova types, "
        "it will likely crash :("
    )
    assert result.stderr.count(message) == 1
    assert "[error]" in result.stderr


# ---- environment settings: any case, surrounding spaces ignored, one warning for an unknown value ------

GL_DEBUG_CHILD = """
    import ctypes
    import renderer_bindings as rb
    first = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    second = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)  # the switch is read again for each context
    lib = ctypes.CDLL(rb.__file__)
    enable = ctypes.CFUNCTYPE(None, ctypes.c_uint)(ctypes.c_void_p.in_dll(lib, "glad_debug_glEnable").value)
    enable(0xFFFF)  # an invalid capability: GL_INVALID_ENUM, logged only while debugging is on
    ctypes.CFUNCTYPE(ctypes.c_uint)(ctypes.c_void_p.in_dll(lib, "glad_glGetError").value)()
    """
GL_DEBUG_LOGGED = "OpenGL error 0x0500 in glEnable"
GL_DEBUG_WARNING = (
    "RENDERER_GL_DEBUG='{}' is not understood and is ignored (using off); accepted values, in any "
    "case: 0, false, off, no, 1, true, on, yes"
)


@pytest.mark.parametrize(
    "value, on",
    [
        ("1", True),
        ("true", True),
        (" ON ", True),
        ("Yes", True),
        ("0", False),
        ("false", False),
        ("off", False),
        ("OFF", False),
        (" No\t", False),
        ("", False),
        (None, False),
    ],
)
def test_gl_debug_switch_reads_words_in_any_case(egl_window, value, on):
    env = {key: text for key, text in os.environ.items() if key != "RENDERER_GL_DEBUG"}
    if value is not None:
        env["RENDERER_GL_DEBUG"] = value
    result = run_python(GL_DEBUG_CHILD, env=env, timeout=60)
    assert result.returncode == 0, result.stderr
    assert (GL_DEBUG_LOGGED in result.stderr) is on, result.stderr
    assert "[warning]" not in result.stderr


def test_unknown_gl_debug_value_warns_once_and_stays_off(egl_window):
    result = run_python(GL_DEBUG_CHILD, env={**os.environ, "RENDERER_GL_DEBUG": "maybe"}, timeout=60)
    assert result.returncode == 0, result.stderr
    assert GL_DEBUG_LOGGED not in result.stderr
    assert result.stderr.count("[warning]") == 1
    assert GL_DEBUG_WARNING.format("maybe") in result.stderr


LOG_LEVEL_CHILD = """
    import numpy as np
    import renderer_bindings as rb
    rb.check_image_shape(np.zeros((1, 1, 3), np.uint8))  # info
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    rb.Shader("broken", rb.ShaderType.FRAGMENT, "not GLSL")  # error
    """


@pytest.mark.parametrize(
    "value, levels",
    [
        (None, {"info", "error"}),
        ("", {"info", "error"}),
        ("INFO", {"info", "error"}),
        ("Warning", {"error"}),
        (" error ", {"error"}),
        ("CRITICAL", set()),
        ("critical", set()),
        ("OFF", set()),
        ("off ", set()),
        ("Off", set()),
        ("trace", {"info", "error"}),
    ],
)
def test_log_level_reads_names_in_any_case(value, levels):
    env = {key: text for key, text in os.environ.items() if key != "RENDERER_LOG_LEVEL"}
    if value is not None:
        env["RENDERER_LOG_LEVEL"] = value
    result = run_python(LOG_LEVEL_CHILD, env=env, timeout=60)
    assert result.returncode == 0, result.stderr
    logged = {level for level in ("info", "error", "warning") if f"[{level}]" in result.stderr}
    assert logged == levels, result.stderr


def test_unknown_log_level_warns_once_and_keeps_info():
    result = run_python(LOG_LEVEL_CHILD, env={**os.environ, "RENDERER_LOG_LEVEL": "loud"}, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stderr.count("[warning]") == 1
    assert (
        "RENDERER_LOG_LEVEL='loud' is not understood and is ignored (using info); accepted values, in any "
        "case: trace, debug, info, warn, warning, error, critical, off"
    ) in result.stderr
    assert "[info]" in result.stderr and "[error]" in result.stderr


IMPORT_ORDER_CHILD = """
import copy, importlib, pickle, sys
for name in sys.argv[1:]:
    importlib.import_module(name)
import renderer_bindings as rb
import renderer_draw
colour = rb.WindowConfig().clear_color
copies = [copy.deepcopy(colour), copy.copy(colour)] + [pickle.loads(pickle.dumps(colour, p)) for p in range(2, 6)]
assert all(list(c) == list(colour) and type(c) is type(colour) for c in copies), copies
# Protocols 0 and 1 ask the bare common base for an instance: refused, never a crash.
for protocol in (0, 1):
    try:
        pickle.dumps(colour, protocol)
    except TypeError:
        pass
print("ok")
"""


@pytest.mark.parametrize("order", list(itertools.permutations(["zentrova", "renderer_bindings", "renderer_draw"])))
def test_every_import_order_copies_and_pickles_vectors(order):
    result = run_python(IMPORT_ORDER_CHILD, *order, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("ok")


def test_fast_method_types_are_named_after_their_extension():
    import renderer_draw as rd

    bindings_type = type(rb.VertexBuffer.__dict__["Bind"])
    draw_type = type(rd.RenderTarget.__dict__["read_into"])
    assert bindings_type is not draw_type
    assert (str(bindings_type), str(draw_type)) == (
        "<class 'renderer_bindings.fast_method'>",
        "<class 'renderer_draw.fast_method'>",
    )


@pytest.mark.parametrize("package", ["renderer_draw", "renderer_batch"])
def test_packages_carry_the_distribution_version(package):
    import importlib
    import importlib.metadata

    assert importlib.import_module(package).__version__ == importlib.metadata.version("renderer_bindings")

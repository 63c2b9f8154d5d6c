"""release() and `with` for renderer_draw's GL objects, and rd.release for renderer_bindings' objects and
windows: the GL object is deleted at once, later use raises "can no longer be used: it was released",
releasing again does nothing."""

import ctypes
import gc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_python
from draw_helpers import FLAT_FRAGMENT, FLAT_VERTEX, quad


def live_gl_names():
    korvane = ctypes.CDLL("libKorvane.so")  # already loaded with the module: found by its soname
    korvane.korvane_live_gl_names.restype = ctypes.c_long
    return korvane.korvane_live_gl_names()


# (class name, how to make one, a use after release, whether `with` releases it)
RENDERER_DRAW_OBJECTS = [
    ("Buffer", lambda: rd.Buffer(size=16), lambda b: b.read(), True),
    ("IndexBuffer", lambda: rd.IndexBuffer(np.arange(3, dtype=np.uint16)), lambda b: b.Bind(), True),
    ("Texture2D", lambda: rd.Texture2D.empty(2, 2, "rgba8"), lambda t: t.read(), True),
    ("TextureCube", lambda: rd.TextureCube.empty(2, "rgba8"), lambda t: t.read(), True),
    ("Query", lambda: rd.Query("samples_passed"), lambda q: q.begin(), False),
    ("RenderTarget", lambda: rd.RenderTarget(4, 4), lambda t: t.read(), False),
]
RENDERER_BINDINGS_OBJECTS = [
    ("Shader", lambda: rb.Shader("s", rb.ShaderType.VERTEX, FLAT_VERTEX), lambda s: rd.link_program(s)),
    ("Program", lambda: rb.Program("p", FLAT_VERTEX, FLAT_FRAGMENT), lambda p: p.Bind()),
    (
        "VertexBuffer",
        lambda: rb.VertexBuffer(
            rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False]]),
            rb.BufferUsage.STATIC,
            np.zeros(9, np.float32),
        ),
        lambda b: b.Bind(),
    ),
    ("IndexBuffer", lambda: rb.IndexBuffer(rb.BufferUsage.STATIC, np.arange(3, dtype=np.uint32)), lambda b: b.Bind()),
    ("VertexArray", quad, lambda a: a.Bind()),
    ("Texture", lambda: rb.Texture(rb.TextureData(np.zeros((2, 2, 4), np.uint8))), lambda t: t.Bind()),
]


def released_message(name):
    return f"^{name}( '[a-z]+')? can no longer be used: it was released"


@pytest.mark.parametrize("name, make, use, _", RENDERER_DRAW_OBJECTS, ids=[row[0] for row in RENDERER_DRAW_OBJECTS])
def test_release_deletes_now_refuses_use_and_is_idempotent(egl_window, name, make, use, _):
    egl_window.Begin()
    obj = make()
    gc.collect()
    before = live_gl_names()
    obj.release()
    assert live_gl_names() < before
    after = live_gl_names()
    obj.release()
    rd.release(obj)
    assert live_gl_names() == after
    with pytest.raises(RuntimeError, match="can no longer be used: it was released"):
        use(obj)
    repr(obj)  # still describes itself


@pytest.mark.parametrize(
    "name, make, use, releases", RENDERER_DRAW_OBJECTS, ids=[row[0] for row in RENDERER_DRAW_OBJECTS]
)
def test_with_releases_on_exit_where_with_has_no_other_meaning(egl_window, name, make, use, releases):
    egl_window.Begin()
    obj = make()
    if not releases:  # a target's `with` is Begin/End, a query's begin/end: kept
        assert hasattr(obj, "__enter__") and hasattr(obj, "release")
        return
    with obj as entered:
        assert entered is obj
    with pytest.raises(RuntimeError, match="it was released"):
        use(obj)


def test_with_releases_when_the_block_raises(egl_window):
    egl_window.Begin()
    with pytest.raises(KeyError):
        with rd.Buffer(size=16) as buffer:
            raise KeyError("inside")
    with pytest.raises(RuntimeError, match="it was released"):
        buffer.read()


@pytest.mark.parametrize(
    "name, make, use", RENDERER_BINDINGS_OBJECTS, ids=[row[0] for row in RENDERER_BINDINGS_OBJECTS]
)
def test_rd_release_of_renderer_bindings_objects(egl_window, name, make, use):
    egl_window.Begin()
    obj = make()
    gc.collect()
    before = live_gl_names()
    rd.release(obj)
    rd.release(obj)
    assert live_gl_names() == before - 1
    with pytest.raises(RuntimeError, match=released_message(name)):
        use(obj)
    assert not hasattr(obj, "release")  # renderer_bindings' classes are left as they are


def test_a_released_render_target_ends_first_and_releases_its_attachments(egl_window):
    egl_window.Begin()
    target = rd.RenderTarget(4, 4)
    colour = target.color_texture
    target.Begin()
    target.release()
    with pytest.raises(RuntimeError, match="Texture can no longer be used: it was released"):
        colour.Bind()
    with pytest.raises(RuntimeError, match=released_message("RenderTarget")):
        target.Begin()


def test_rd_release_of_a_window_ends_its_context_and_the_window():
    result = run_python(
        """
        import renderer_bindings as rb, renderer_draw as rd, numpy as np
        window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
        window.Begin()
        buffer = rd.Buffer(size=16)
        rd.release(window)
        rd.release(window)
        for name, use in [("Begin", window.Begin), ("End", window.End), ("buffer", buffer.read)]:
            try:
                use()
                print(name, "worked")
            except RuntimeError as error:
                print(name, error)
        print(window.active)
        """,
        env={"RENDERER_LOG_LEVEL": "off"},
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "Begin Window can no longer be used: it was released",
        "End Window can no longer be used: it was released",
        "buffer Buffer can no longer be used: the Window that owned its OpenGL context was destroyed",
        "False",
    ]


def test_a_target_made_from_textures_leaves_them_to_their_owner(egl_window):
    egl_window.Begin()
    colour = rd.Texture2D(np.zeros((4, 4, 4), np.uint8))
    depth = rd.Texture2D.empty(4, 4, "depth32f")
    target = rd.RenderTarget.from_textures(colors=[colour], depth=depth)
    target.release()
    with pytest.raises(RuntimeError, match=released_message("RenderTarget")):
        target.read()
    np.testing.assert_array_equal(colour.read(), np.zeros((4, 4, 4), np.uint8))
    assert depth.read().shape == (4, 4)
    rd.RenderTarget.from_textures(colors=[colour], depth=depth).release()  # still attachable

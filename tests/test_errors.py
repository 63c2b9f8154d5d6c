"""renderer_draw's exceptions: every one its functions and renderer_batch raise for wrong input is a
RendererError and still the built-in type it always was (same name, same message); renderer_bindings' own
exceptions stay exactly the built-ins."""

import builtins

import numpy as np
import pytest

import renderer_batch
import renderer_bindings as rb
import renderer_draw as rd
from renderer_draw import errors

WRONG_INPUT = [
    (lambda: rd.clear(color=(1.0, 0.0, 0.0)), ValueError, "Incompatible array size, expected 4 elements"),
    (
        lambda: setattr(rd.RenderTarget(2, 2), "clear_color", (1.0, 0.0, 0.0)),
        ValueError,
        "Incompatible array size, expected 4 elements",
    ),
    (lambda: rd.Buffer(np.zeros(0, np.uint8)), ValueError, "the array is empty"),
    (lambda: rd.Buffer(np.zeros(2), size=8), TypeError, "one of the two"),
    (lambda: rd.Buffer([1, 2]), TypeError, "NumPy array"),
    (lambda: rd.bind_texture(rd.Texture2D.empty(2, 2, "rgba8"), -1), ValueError, "does not exist"),
    (
        lambda: rd.bind_texture(rb.Texture(rb.TextureData(np.zeros((1, 1, 4), np.uint8))), -1),
        ValueError,
        "does not exist",
    ),
    (lambda: rd.Texture2D.empty(2, 2, "no-such-format"), ValueError, "no-such-format"),
    (lambda: rd.Query("no-such-kind"), ValueError, "no-such-kind"),
    (lambda: rd.set_depth_test(True, func="sometimes"), ValueError, "sometimes"),
    (lambda: rd.to_image(np.zeros((2, 2, 9))), ValueError, "to_image takes"),
    (lambda: renderer_batch.Renderer(None, print, width=0, height=1), ValueError, "width must be a positive int"),
    (
        lambda: renderer_batch.render_batch([1, 2], print, print, width=1, height=1, filename="a.png", out_dir="."),
        ValueError,
        "gives several jobs one file",
    ),
]


@pytest.mark.parametrize("call, builtin, words", WRONG_INPUT)
def test_wrong_input_raises_a_renderer_error_of_the_builtin_type(egl_window, call, builtin, words):
    egl_window.Begin()
    with pytest.raises(builtin) as caught:
        call()
    assert words in str(caught.value)
    assert isinstance(caught.value, rd.RendererError)
    assert type(caught.value).__name__ == builtin.__name__
    assert "C++" not in str(caught.value)


@pytest.mark.parametrize(
    "name", ["ValueError", "TypeError", "RuntimeError", "MemoryError", "KeyError", "IndexError", "OverflowError"]
)
def test_each_package_exception_is_both_the_base_and_its_builtin(name):
    cls = getattr(errors, name)
    assert issubclass(cls, rd.RendererError) and issubclass(cls, getattr(builtins, name))
    assert errors.BY_BUILTIN[getattr(builtins, name)] is cls
    assert rd.RendererError is errors.RendererError and issubclass(rd.RendererError, Exception)


def test_batch_error_is_a_renderer_error_and_a_runtime_error():
    assert issubclass(renderer_batch.BatchError, rd.RendererError)
    assert issubclass(renderer_batch.BatchError, RuntimeError)


def test_a_released_object_raises_a_renderer_runtime_error(egl_window):
    egl_window.Begin()
    buffer = rd.Buffer(size=16)
    buffer.release()
    with pytest.raises(RuntimeError, match="Buffer can no longer be used: it was released") as caught:
        buffer.read()
    assert isinstance(caught.value, rd.RendererError)


@pytest.mark.parametrize(
    "call, builtin",
    [
        (lambda: rb.Window(0, 8, rb.WindowBackend.TYPE_EGL), ValueError),
        (lambda: rb.TextureData("/no/such/image.png"), RuntimeError),
        (lambda: rb.ShaderManager().GetProgramByIndex(5), IndexError),
    ],
)
def test_renderer_bindings_keeps_its_builtin_exceptions_after_renderer_draw_is_imported(call, builtin):
    with pytest.raises(builtin) as caught:
        call()
    assert type(caught.value) is builtin


def test_a_failed_conversion_names_the_python_type_not_a_cpp_one():
    device = rd.EglDevice.__new__(rd.EglDevice)
    with pytest.raises(TypeError) as caught:
        device.__setstate__(("first", "", "", "", False))
    assert isinstance(caught.value, rd.RendererError)
    assert "str" in str(caught.value) and "C++" not in str(caught.value)

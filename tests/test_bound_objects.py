"""Objects bound at a context's binding points stay alive while bound: a buffer at an indexed binding
(bind_base) and a texture on a unit (bind_texture) the script keeps no reference to, per context, released when
something else is bound there or with the context."""

import ctypes
import gc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from draw_helpers import quad

SIZE = 8

UNIFORM_FRAGMENT = """#version 330 core
layout(std140) uniform Colour { vec4 colour; };
out vec4 color;
void main() { color = colour; }
"""
SAMPLING_FRAGMENT = """#version 330 core
uniform sampler2D u_texture;
out vec4 color;
void main() { color = texture(u_texture, vec2(0.5)); }
"""
VERTEX = """#version 330 core
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
"""


def live_gl_names():
    korvane = ctypes.CDLL("libKorvane.so")  # already loaded with the module: found by its soname
    korvane.korvane_live_gl_names.restype = ctypes.c_long
    return korvane.korvane_live_gl_names()


@pytest.fixture
def window():
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL
    config.width = config.height = SIZE
    try:
        window = rb.Window(config)
    except RuntimeError as error:
        pytest.skip(f"no headless context here: {error}")
    window.Begin()
    return window


def drawn_colour(window, fragment, prepare):
    program = rb.Program("p", VERTEX, fragment)
    array = quad()
    rd.link_attributes(array, program)
    prepare(program)
    gc.collect()
    target = rd.RenderTarget(SIZE, SIZE)
    with target:
        program.Bind()
        rd.draw(array)
        program.Unbind()
    return target.read()[SIZE // 2, SIZE // 2]


def test_a_temporary_uniform_buffer_stays_bound_for_the_draw(window):
    def bind_inline(program):
        rd.Buffer(np.array([0.0, 1.0, 0.0, 1.0], np.float32)).bind_base("uniform", 0)
        rd.bind_block(program, "Colour", 0)

    np.testing.assert_array_equal(drawn_colour(window, UNIFORM_FRAGMENT, bind_inline), [0, 255, 0, 255])


@pytest.mark.parametrize(
    "make",
    [
        lambda: rb.Texture(rb.TextureData(np.full((1, 1, 4), (255, 0, 255, 255), np.uint8))),
        lambda: rd.Texture2D(np.full((1, 1, 4), (255, 0, 255, 255), np.uint8)),
    ],
    ids=["rb.Texture", "rd.Texture2D"],
)
def test_a_temporary_texture_stays_on_its_unit_for_the_draw(window, make):
    def bind_inline(program):
        rd.bind_texture(make(), 2)
        program.SetInt("u_texture", 2)

    np.testing.assert_array_equal(drawn_colour(window, SAMPLING_FRAGMENT, bind_inline), [255, 0, 255, 255])


@pytest.mark.parametrize(
    "bind_first, bind_other, released",
    [
        (lambda: rd.Buffer(size=16).bind_base("uniform", 1), lambda: rd.Buffer(size=16).bind_base("uniform", 1), 1),
        (lambda: rd.Buffer(size=16).bind_base("uniform", 1), lambda: rd.Buffer(size=16).bind_base("uniform", 2), 0),
        (
            lambda: rd.Buffer(size=16).bind_base("uniform", 1),
            lambda: rd.Buffer(size=16).bind_base("transform_feedback", 1),
            0,
        ),
        (
            lambda: rd.bind_texture(rd.Texture2D.empty(2, 2, "rgba8"), 3),
            lambda: rd.bind_texture(rd.Texture2D.empty(2, 2, "rgba8"), 3),
            1,
        ),
        (  # another target on the same unit: both stay bound in GL, so both are kept
            lambda: rd.bind_texture(rd.Texture2D.empty(2, 2, "rgba8"), 3),
            lambda: rd.bind_texture(rd.TextureCube.empty(2, "rgba8"), 3),
            0,
        ),
    ],
    ids=["same-binding", "other-index", "other-kind", "same-unit", "same-unit-other-target"],
)
def test_binding_again_at_the_same_point_releases_the_one_held_there(window, bind_first, bind_other, released):
    bind_first()
    gc.collect()
    before = live_gl_names()
    bind_other()
    gc.collect()
    assert live_gl_names() == before + 1 - released


def test_objects_held_by_a_context_go_with_it():
    before = live_gl_names()
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL
    config.width = config.height = SIZE
    window = rb.Window(config)
    window.Begin()
    rd.Buffer(size=16).bind_base("uniform", 0)
    rd.bind_texture(rd.Texture2D.empty(2, 2, "rgba8"), 0)
    gc.collect()
    assert live_gl_names() == before + 2
    del window
    gc.collect()
    assert live_gl_names() == before

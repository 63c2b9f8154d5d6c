"""Texts pybind11 itself writes, gathered here so that our behaviour and the binding library's are told
apart: the tests elsewhere check that these calls raise, and this file what pybind11 says when they do.
A new pybind11 (see bindings/pybind11_pin.hpp) shows everything it changed for our users in this file.
"""

import json
import re

import numpy as np
import pytest

import renderer_bindings as rb
import zentrova
from child_programs import EVALUATE_EACH, ZENTROVA_BLOCKED
from conftest import QUIET, run_python
from enumeration_tables import TABLES
from wrong_types import NEITHER_TEXT_NOR_ARRAY, SETTINGS_OF_OTHER_TYPES

MISMATCH = "incompatible function arguments. The following argument types are supported:"
CONSTRUCTOR_MISMATCH = "incompatible constructor arguments. The following argument types are supported:"

# ---------------------------------------------------------------- arguments that match no signature


def texture(gl):
    return rb.Texture(rb.TextureData(np.zeros((2, 2, 3), np.uint8)))


def shader(gl):
    return rb.Shader("s", rb.ShaderType.VERTEX, "#version 330 core\nvoid main() {}\n")


CALLS = [
    ("Program.SetVec3 on a Shader", lambda gl: rb.Program.SetVec3(shader(gl), "u", [1, 2, 3]), "SetVec3(): "),
    ("Program.Bind without self", lambda gl: rb.Program.Bind(), "Bind(): "),
    ("LoadTexture path None", lambda gl: rb.TextureManager().LoadTexture("image", None), "LoadTexture(): "),
    ("LoadTexture name None", lambda gl: rb.TextureManager().LoadTexture(None, "x.png"), "LoadTexture(): "),
    ("CacheTexture of an int", lambda gl: rb.TextureManager().CacheTexture("name", 5), "CacheTexture(): "),
    ("CacheTexture name None", lambda gl: rb.TextureManager().CacheTexture(None, texture(gl)), "CacheTexture(): "),
    ("check_image_shape of a dict", lambda gl: rb.check_image_shape({}), "check_image_shape(): "),
]
CALLS += [
    (f"Texture.{prop} = {value!r}", lambda gl, p=prop, v=value: setattr(texture(gl), p, v), "(): ")
    for prop, value in SETTINGS_OF_OTHER_TYPES
]
CONSTRUCTIONS = [(f"TextureData({argument!r})", rb.TextureData, argument) for argument in NEITHER_TEXT_NOR_ARRAY]
CONSTRUCTIONS += [("Texture(5)", rb.Texture, 5), ("Texture(array)", rb.Texture, np.zeros((2, 2, 3), np.uint8))]


@pytest.mark.parametrize("call, prefix", [(call, prefix) for _, call, prefix in CALLS], ids=[c[0] for c in CALLS])
def test_a_call_matching_no_signature_lists_the_signatures(gl, call, prefix):
    with pytest.raises(TypeError) as error:
        call(gl)
    text = str(error.value)
    assert prefix + MISMATCH in text
    assert "Invoked with: " in text


@pytest.mark.parametrize("make, argument", [c[1:] for c in CONSTRUCTIONS], ids=[c[0] for c in CONSTRUCTIONS])
def test_a_construction_matching_no_signature_lists_the_constructors(gl, make, argument):
    with pytest.raises(TypeError, match=re.escape("__init__(): " + CONSTRUCTOR_MISMATCH)):
        make(argument)


# Methods given None as self: each once crashed the interpreter, so they run in a child.
NONE_AS_SELF = [
    "rb.VertexArray.Bind(None)",
    "rb.Program.opengl_id.fget(None)",
    "rb.Texture.min_filter.fset(None, rb.TextureFilter.NEAREST)",
    "rb.BufferLayout.__len__(None)",
]


def test_none_as_self_is_a_call_matching_no_signature():
    child = run_python(EVALUATE_EACH, *NONE_AS_SELF, env=QUIET)
    outcomes = [json.loads(line) for line in child.stdout.splitlines()]
    assert len(outcomes) == len(NONE_AS_SELF), child.stderr[-2000:]
    for expression, outcome in zip(NONE_AS_SELF, outcomes):
        assert outcome["raised"] == "TypeError", expression
        assert MISMATCH in outcome["message"], expression


def test_a_python_subclass_that_skips_the_base_init_is_refused():
    child = run_python(
        """
        import renderer_bindings as rb
        class Forgetful(rb.ProjectionData):
            def __init__(self):
                pass
        try:
            Forgetful()
        except TypeError as error:
            print(error)
        """
    )
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == "renderer_bindings.ProjectionData.__init__() must be called when overriding __init__"


def test_a_value_of_an_unregistered_type_cannot_be_returned():
    child = run_python(
        ZENTROVA_BLOCKED
        + """
    try:
        rb.WindowConfig().clear_color
    except TypeError as error:
        print(str(error).splitlines()[0])
        print(error.__cause__)
    """
    )
    assert child.returncode == 0, child.stderr
    first_line, cause = child.stdout.splitlines()
    assert first_line.startswith("Unable to convert function return value to a Python type!")
    assert cause == "Unregistered type : math::Vector4<float>"


# ---------------------------------------------------------------- enumeration texts

ENUMS = pytest.mark.parametrize("enum", list(TABLES), ids=lambda e: e.__name__)


@ENUMS
def test_enumeration_texts(enum):
    names = [name for name, _ in TABLES[enum]]
    # renderer_draw's enumerations carry their own text (python/_renderer_docs), renderer_bindings' pybind11's.
    if enum.__module__ == "renderer_bindings":
        assert enum.__doc__ == "Members:" + "".join(f"\n\n  {name}" for name in names)
    for name, value in TABLES[enum]:
        member = getattr(enum, name)
        assert repr(member) == f"<{enum.__name__}.{name}: {value}>"
        assert str(member) == f"{enum.__name__}.{name}"
    unnamed = enum(33 if enum is rb.Keys else 4000)
    assert repr(unnamed) == f"<{enum.__name__}.???: {int(unnamed)}>" and str(unnamed) == f"{enum.__name__}.???"


def test_zentrova_is_loaded_for_the_texts_above():
    assert type(rb.WindowConfig().clear_color) is zentrova.Vector4f


# ---------------------------------------------------------------- where pybind11's internals are read


def test_pin_lists_exactly_the_files_that_read_pybind11_internals():
    """Every use of pybind11's detail:: is in bindings/support and named in the pin's list; custom
    type casters (pybind11's documented extension point, in namespace pybind11::detail) do not count."""
    from pathlib import Path

    bindings = Path(__file__).resolve().parent.parent / "bindings"
    caster_scope = re.compile(r"namespace pybind11::detail \{|\}  // namespace pybind11::detail")
    reading = sorted(
        str(path.relative_to(bindings))
        for path in bindings.rglob("*.[ch]pp")
        if path.name != "pybind11_pin.hpp"
        and re.search(r"(?<![\w])(?:py|pybind11)::detail::", caster_scope.sub("", path.read_text()))
    )
    pin = (bindings / "support" / "pybind11_pin.hpp").read_text()
    listed = sorted(re.findall(r"^//\s+(support/\w+\.[ch]pp)\s", pin, re.MULTILINE))
    assert reading == listed
    assert all(path.startswith("support/") for path in reading)

import copy
import pickle

import numpy as np
import pytest

import zentrova
from conftest import run_python

VECTORS = [
    (zentrova.Vector2f, (1.5, -2.0), "Vector2f(1.5, -2)"),
    (zentrova.Vector3f, (1.0, 2.0, 0.25), "Vector3f(1, 2, 0.25)"),
    (zentrova.Vector4f, (0.2, 0.2, 0.2, 1.0), "Vector4f(0.2, 0.2, 0.2, 1)"),
]


@pytest.mark.parametrize("cls, values, text", VECTORS)
def test_sequence_surface(cls, values, text):
    v = cls(*values)
    expected = [float(np.float32(x)) for x in values]
    assert len(v) == len(values)
    assert list(v) == expected
    assert [v[i] for i in range(len(v))] == expected
    assert v[-1] == expected[-1]
    assert repr(v) == text == str(v)
    assert list(cls()) == [0.0] * len(values)
    with pytest.raises(IndexError):
        v[len(values)]
    with pytest.raises(IndexError):
        v[-len(values) - 1]


@pytest.mark.parametrize("cls, values, text", VECTORS)
def test_fields_index_assignment_and_equality(cls, values, text):
    v = cls(*values)
    names = "xyzw"[: len(values)]
    for i, name in enumerate(names):
        setattr(v, name, 10.0 + i)
        assert v[i] == 10.0 + i
    v[0] = 7
    assert v.x == 7.0
    assert v == cls(7, *[10.0 + i for i in range(1, len(values))])
    assert v != cls(*values)
    with pytest.raises(TypeError):
        hash(v)
    with pytest.raises(TypeError):
        v.x = "a"


@pytest.mark.parametrize("cls, values, text", VECTORS)
def test_pickle_and_copy_round_trip(cls, values, text):
    v = cls(*values)
    for clone in (pickle.loads(pickle.dumps(v)), copy.copy(v), copy.deepcopy(v)):
        assert clone == v and clone is not v


@pytest.mark.parametrize("cls, values, text", VECTORS)
def test_numpy_view_shares_memory(cls, values, text):
    v = cls(*values)
    view = np.asarray(v)
    assert view.dtype == np.float32 and view.shape == (len(values),)
    view[0] = 42.0
    assert v.x == 42.0


def test_wrong_constructor_arguments_raise_type_error():
    with pytest.raises(TypeError):
        zentrova.Vector3f(1.0, 2.0)
    with pytest.raises(TypeError):
        zentrova.Vector4f("a", 1, 2, 3)
    with pytest.raises(ValueError):
        zentrova.Vector2f.__new__(zentrova.Vector2f).__setstate__((1.0,))


def test_old_pickle_protocols_raise_instead_of_aborting():
    # Runs alone in a fresh interpreter: zentrova must protect itself without renderer_bindings.
    code = """
import pickle, zentrova
for protocol in (0, 1):
    try:
        pickle.dumps(zentrova.Vector3f(1, 2, 3), protocol)
    except TypeError:
        pass
print("ok")
"""
    result = run_python(code)
    assert result.returncode == 0 and result.stdout.strip() == "ok", result.stderr

"""What the four input enumerations add to the contract every enumeration keeps (test_enumerations.py):
the key groups and their gaps, and members used where Python wants integers."""

import textwrap

import pytest

import renderer_bindings as rb
from conftest import run_python
from enumeration_tables import TABLES


def test_key_groups_cover_120_keys_and_leave_the_gaps_empty():
    values = [value for _, value in TABLES[rb.Keys]]
    assert len(values) == 120 and values == sorted(set(values)) and values[-1] == 348
    gaps = [
        (33, 38),
        (40, 43),
        (58, 58),
        (60, 60),
        (62, 64),
        (94, 95),
        (97, 160),
        (163, 255),
        (270, 279),
        (285, 289),
        (315, 319),
        (337, 339),
    ]
    assert not {v for low, high in gaps for v in range(low, high + 1)} & set(values)


def test_the_sizes_of_the_four_enumerations():
    assert [len(e.__members__) for e in (rb.KeyAction, rb.Keys, rb.ButtonAction, rb.Mouse)] == [3, 120, 2, 3]
    assert list(rb.Keys.__members__)[0] == "KEY_SPACE" and list(rb.Keys.__members__)[-1] == "KEY_MENU"


def test_values_without_a_member_are_valid_and_named_unknown():
    named = {value for _, value in TABLES[rb.Keys]}
    for value in range(349):
        if value not in named:
            assert rb.Keys(value).name == "???", value
    assert rb.Mouse(7).name == "???" and rb.Mouse(7) == 7


@pytest.mark.parametrize(
    "left, right, equal",
    [
        (rb.Keys.KEY_SPACE, 32, True),
        (rb.Keys.KEY_MENU, 348, True),
        (rb.KeyAction.REPEAT, 2, True),
        (rb.Mouse.BUTTON_MIDDLE, 2, True),
        (rb.Keys.KEY_A, 66, False),
        (rb.Keys.KEY_A, "A", False),
        (rb.Keys.KEY_A, 65.0, True),  # Python equality of the integer with the operand
        (rb.KeyAction.PRESSED, rb.ButtonAction.BUTTON_PRESSED, True),
        (rb.Mouse.BUTTON_RIGHT, rb.KeyAction.PRESSED, True),
        (rb.Mouse.BUTTON_LEFT, rb.KeyAction.PRESSED, False),
        (rb.Keys.KEY_A, None, False),
    ],
)
def test_members_compare_by_their_integer(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is (not equal)
    assert (right == left) is equal


def test_members_hash_as_their_integer():
    by_code = {65: "a", 256: "escape"}
    assert by_code[rb.Keys.KEY_A] == "a" and by_code[rb.Keys.KEY_ESCAPE] == "escape"
    assert rb.Keys.KEY_A in {65} and 65 in {rb.Keys.KEY_A}
    assert {rb.Keys(65), rb.Keys.KEY_A} == {rb.Keys.KEY_A}


def test_members_act_as_integers_where_python_needs_an_index():
    assert hex(rb.Keys.KEY_A) == "0x41"
    assert ["left", "right", "middle"][rb.Mouse.BUTTON_MIDDLE] == "middle"
    assert list(range(5))[rb.KeyAction.REPEAT :] == [2, 3, 4]


def test_old_pickle_protocols_raise_instead_of_aborting():
    # Protocols 0 and 1 reconstruct through the bound classes' common base, which has no instances.
    script = textwrap.dedent(
        """
        import pickle
        import renderer_bindings as rb
        for protocol in (0, 1):
            try:
                pickle.dumps(rb.Keys.KEY_A, protocol)
            except TypeError:
                pass
            else:
                raise SystemExit("protocol %d pickled" % protocol)
        print("ok")
        """
    )
    result = run_python(script)
    assert (result.returncode, result.stdout.strip()) == (0, "ok"), result.stderr


@pytest.mark.parametrize("not_a_backend", [2, True, rb.KeyAction.REPEAT, rb.Keys.KEY_A, "TYPE_EGL", None], ids=repr)
def test_an_enumeration_parameter_takes_only_its_own_type(not_a_backend):
    # Both forms: a plain integer, or a member of another enumeration with the right value, is refused.
    with pytest.raises(TypeError):
        rb.Window(64, 64, not_a_backend)
    config = rb.WindowConfig()
    with pytest.raises(TypeError):
        config.backend = not_a_backend
    assert config.backend == rb.WindowBackend.TYPE_NONE

"""The four input enumerations: KeyAction, Keys (keys area), ButtonAction and Mouse (mouse area)."""

import copy
import operator
import pickle
import string
import textwrap

import pytest

import renderer_bindings as rb
from conftest import run_python


def _keys_table():
    """(name, value) of every key, in registration order, built from the GLFW key groups."""
    table = [("KEY_SPACE", 32), ("KEY_APOSTROPHE", 39)]

    def run(names, first):
        table.extend((f"KEY_{name}", first + i) for i, name in enumerate(names))

    run(["COMMA", "MINUS", "PERIOD", "SLASH"], 44)
    run(string.digits, 48)
    table += [("KEY_SEMICOLON", 59), ("KEY_EQUAL", 61)]
    run(string.ascii_uppercase, 65)
    run(["LEFT_BRACKET", "BACKSLASH", "RIGHT_BRACKET"], 91)
    table.append(("KEY_GRAVE_ACCENT", 96))
    run(["WORLD_1", "WORLD_2"], 161)
    run(["ESCAPE", "ENTER", "TAB", "BACKSPACE", "INSERT", "DELETE", "RIGHT", "LEFT", "DOWN", "UP", "PAGE_UP",
         "PAGE_DOWN", "HOME", "END"], 256)
    run(["CAPS_LOCK", "SCROLL_LOCK", "NUM_LOCK", "PRINT_SCREEN", "PAUSE"], 280)
    run([f"F{n}" for n in range(1, 26)], 290)
    run([f"KP_{n}" for n in range(10)], 320)
    run(["KP_DECIMAL", "KP_DIVIDE", "KP_MULTIPLY", "KP_SUBTRACT", "KP_ADD", "KP_ENTER", "KP_EQUAL"], 330)
    run(["LEFT_SHIFT", "LEFT_CONTROL", "LEFT_ALT", "LEFT_SUPER", "RIGHT_SHIFT", "RIGHT_CONTROL", "RIGHT_ALT",
         "RIGHT_SUPER", "MENU"], 340)
    return table


TABLES = {
    rb.KeyAction: [("RELEASED", 0), ("PRESSED", 1), ("REPEAT", 2)],
    rb.Keys: _keys_table(),
    rb.ButtonAction: [("BUTTON_RELEASED", 0), ("BUTTON_PRESSED", 1)],
    rb.Mouse: [("BUTTON_LEFT", 0), ("BUTTON_RIGHT", 1), ("BUTTON_MIDDLE", 2)],
}

ENUMS = pytest.mark.parametrize("enum", list(TABLES), ids=lambda e: e.__name__)


def test_key_groups_cover_120_keys_and_leave_the_gaps_empty():
    values = [value for _, value in TABLES[rb.Keys]]
    assert len(values) == 120 and values == sorted(set(values)) and values[-1] == 348
    gaps = [(33, 38), (40, 43), (58, 58), (60, 60), (62, 64), (94, 95), (97, 160), (163, 255), (270, 279),
            (285, 289), (315, 319), (337, 339)]
    assert not {v for low, high in gaps for v in range(low, high + 1)} & set(values)


@ENUMS
def test_members_names_values_and_order(enum):
    table = TABLES[enum]
    assert [(name, int(member)) for name, member in enum.__members__.items()] == table
    assert len(enum.__members__) == len(table)
    for name, value in table:
        member = getattr(enum, name)
        assert member is enum.__members__[name]
        assert type(member) is enum
        assert (member.name, member.value) == (name, value)
        assert (int(member), operator.index(member), hash(member)) == (value, value, value)
        assert repr(member) == f"<{enum.__name__}.{name}: {value}>"
        assert str(member) == f"{enum.__name__}.{name}"
        assert enum(value) == member and enum(value).name == name


@ENUMS
def test_class_attributes(enum):
    names = [name for name, _ in TABLES[enum]]
    assert enum.__doc__ == "Members:" + "".join(f"\n\n  {name}" for name in names)
    assert (enum.__module__, enum.__qualname__) == ("renderer_bindings", enum.__name__)
    entries = getattr(enum, "__entries")
    assert list(entries) == names
    assert all(entries[name] == (getattr(enum, name), None) for name in names)


@ENUMS
def test_members_dictionary_is_a_fresh_read_only_copy(enum):
    members = enum.__members__
    members.clear()
    assert len(enum.__members__) == len(TABLES[enum])
    with pytest.raises(AttributeError):
        enum.__members__ = {}


def test_the_sizes_of_the_four_enumerations():
    assert [len(e.__members__) for e in (rb.KeyAction, rb.Keys, rb.ButtonAction, rb.Mouse)] == [3, 120, 2, 3]
    assert list(rb.Keys.__members__)[0] == "KEY_SPACE" and list(rb.Keys.__members__)[-1] == "KEY_MENU"


def test_values_without_a_member_are_valid_and_named_unknown():
    named = {value for _, value in TABLES[rb.Keys]}
    for value in range(349):
        if value not in named:
            assert rb.Keys(value).name == "???", value
    assert repr(rb.Keys(33)) == "<Keys.???: 33>" and str(rb.Keys(33)) == "Keys.???"
    assert rb.Mouse(7).name == "???" and rb.Mouse(7) == 7


@ENUMS
@pytest.mark.parametrize("value", [0, 65, 2**32 - 1])
def test_constructor_accepts_the_unsigned_32_bit_range(enum, value):
    assert enum(value).value == value
    assert enum(value=value) == value


@ENUMS
@pytest.mark.parametrize("bad", [-1, 2**32, 2**64, 1.0, "1", None])
def test_constructor_rejects_what_is_not_an_unsigned_32_bit_integer(enum, bad):
    with pytest.raises(TypeError):
        enum(bad)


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


def test_strict_window_backend_does_not_compare_with_integers():
    # The scoped renderer enumerations are registered in the strict form; the input ones are not.
    assert rb.WindowBackend.TYPE_GLFW != 1 and not rb.WindowBackend.TYPE_GLFW == 1
    assert rb.Mouse.BUTTON_RIGHT == 1


def test_members_hash_as_their_integer():
    by_code = {65: "a", 256: "escape"}
    assert by_code[rb.Keys.KEY_A] == "a" and by_code[rb.Keys.KEY_ESCAPE] == "escape"
    assert rb.Keys.KEY_A in {65} and 65 in {rb.Keys.KEY_A}
    assert {rb.Keys(65), rb.Keys.KEY_A} == {rb.Keys.KEY_A}


@pytest.mark.parametrize(
    "operation",
    [operator.lt, operator.le, operator.gt, operator.ge, operator.and_, operator.or_, operator.xor, operator.add],
    ids=lambda op: op.__name__,
)
def test_no_ordering_or_arithmetic(operation):
    with pytest.raises(TypeError):
        operation(rb.Keys.KEY_A, rb.Keys.KEY_B)
    with pytest.raises(TypeError):
        operation(rb.Keys.KEY_A, 1)


def test_no_inversion_and_always_true():
    with pytest.raises(TypeError):
        ~rb.Keys.KEY_A
    assert bool(rb.ButtonAction.BUTTON_RELEASED) and bool(rb.KeyAction.RELEASED) and bool(rb.Mouse.BUTTON_LEFT)


def test_members_act_as_integers_where_python_needs_an_index():
    assert hex(rb.Keys.KEY_A) == "0x41"
    assert ["left", "right", "middle"][rb.Mouse.BUTTON_MIDDLE] == "middle"
    assert list(range(5))[rb.KeyAction.REPEAT:] == [2, 3, 4]


@ENUMS
def test_members_survive_pickling_and_copying(enum):
    for name, _ in TABLES[enum]:
        member = getattr(enum, name)
        for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
            clone = pickle.loads(pickle.dumps(member, protocol))
            assert type(clone) is enum and clone == member and clone.name == name
        assert copy.copy(member) == member and copy.deepcopy(member).name == name
    unnamed = pickle.loads(pickle.dumps(enum(4000)))
    assert unnamed.value == 4000 and unnamed.name == "???"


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


def test_members_are_not_copied_into_the_module():
    for enum, table in TABLES.items():
        for name, _ in table:
            assert not hasattr(rb, name), name
    with pytest.raises(AttributeError):
        rb.KEY_A
    with pytest.raises(AttributeError):
        rb.PRESSED
    with pytest.raises(AttributeError):
        rb.BUTTON_LEFT


def test_members_are_immutable():
    with pytest.raises(AttributeError):
        rb.Keys.KEY_A.value = 66
    with pytest.raises(AttributeError):
        rb.Keys.KEY_A.name = "KEY_B"
    with pytest.raises(AttributeError):
        rb.Keys.KEY_A.anything = 1
    assert rb.Keys.KEY_A.value == 65


@pytest.mark.parametrize(
    "not_a_backend", [2, True, rb.KeyAction.REPEAT, rb.Keys.KEY_A, "TYPE_EGL", None], ids=repr
)
def test_an_enumeration_parameter_takes_only_its_own_type(not_a_backend):
    # Both forms: a plain integer, or a member of another enumeration with the right value, is refused.
    with pytest.raises(TypeError):
        rb.Window(64, 64, not_a_backend)
    config = rb.WindowConfig()
    with pytest.raises(TypeError):
        config.backend = not_a_backend
    assert config.backend == rb.WindowBackend.TYPE_NONE

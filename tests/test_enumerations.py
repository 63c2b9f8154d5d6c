"""The enumeration contract, once for every enumeration of the modules: members, names, values and
their order, construction from integers, comparison, pickling and copying. (Their text forms are
pybind11's: test_pybind11_contract.py.)

Two kinds: the input enumerations (key and mouse codes) compare equal to the integers that input
events carry and take any unsigned 32-bit value; every other enumeration is strict (never equal to
a plain integer) and takes any signed 32-bit value."""

import copy
import operator
import pickle

import pytest

import renderer_bindings as rb
import renderer_draw as rd
from enumeration_tables import TABLES

INPUT = {rb.KeyAction, rb.Keys, rb.ButtonAction, rb.Mouse}

ENUMS = pytest.mark.parametrize("enum", list(TABLES), ids=lambda e: e.__name__)
# The values each kind takes, and what it refuses.
ACCEPTED = {"input": [0, 65, 2**32 - 1], "strict": [-(2**31), -1, 0, 7, 2**31 - 1]}
REFUSED = {
    "input": [-1, 2**32, 2**64, 1.0, "1", None],
    "strict": [2**31, -(2**31) - 1, 2**64, 1.0, "1", None],
}


def kind(enum):
    return "input" if enum in INPUT else "strict"


def test_the_table_holds_every_enumeration_of_the_modules():
    enumerations = [
        value
        for module in (rb, rd)
        for value in vars(module).values()
        if isinstance(value, type) and hasattr(value, "__members__")
    ]
    assert enumerations == list(TABLES)


@ENUMS
def test_members_names_values_and_order(enum):
    table = TABLES[enum]
    assert [(name, int(member)) for name, member in enum.__members__.items()] == table
    for name, value in table:
        member = getattr(enum, name)
        assert member is enum.__members__[name]
        assert type(member) is enum
        assert (member.name, member.value) == (name, value)
        assert (int(member), operator.index(member), hash(member)) == (value, value, value)
        assert enum(value) == member and enum(value).name == name


@ENUMS
def test_class_attributes(enum):
    names = [name for name, _ in TABLES[enum]]
    assert (enum.__module__, enum.__qualname__) == (
        "renderer_draw" if enum is rd.Primitive else "renderer_bindings",
        enum.__name__,
    )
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


@ENUMS
def test_members_stay_on_their_type(enum):
    for name, _ in TABLES[enum]:
        assert not hasattr(rb, name), name


@ENUMS
def test_members_are_immutable(enum):
    name, value = TABLES[enum][-1]
    member = getattr(enum, name)
    for attribute, new in (("value", value + 1), ("name", "OTHER"), ("anything", 1)):
        with pytest.raises(AttributeError):
            setattr(member, attribute, new)
    assert (member.name, member.value) == (name, value)


@ENUMS
def test_a_value_without_a_member_is_valid_and_named_unknown(enum):
    unnamed = enum(4000)
    assert (unnamed.name, unnamed.value, int(unnamed)) == ("???", 4000, 4000)


@ENUMS
def test_constructor_takes_the_values_of_its_kind(enum):
    for value in ACCEPTED[kind(enum)]:
        assert enum(value).value == value
        assert int(enum(value=value)) == value


@ENUMS
def test_constructor_refuses_what_its_kind_cannot_hold(enum):
    for bad in REFUSED[kind(enum)]:
        with pytest.raises(TypeError):
            enum(bad)


@ENUMS
def test_comparison_with_integers_follows_the_kind(enum):
    for name, value in TABLES[enum]:
        member = getattr(enum, name)
        if enum in INPUT:
            assert member == value and value == member and not member != value
        else:
            assert member != value and value != member and not member == value
        assert member == enum(value) and not member != enum(value)


@ENUMS
@pytest.mark.parametrize(
    "operation",
    [operator.lt, operator.le, operator.gt, operator.ge, operator.and_, operator.or_, operator.xor, operator.add],
    ids=lambda op: op.__name__,
)
def test_no_ordering_or_arithmetic(enum, operation):
    first, second = (getattr(enum, name) for name, _ in TABLES[enum][:2])
    with pytest.raises(TypeError):
        operation(first, second)
    with pytest.raises(TypeError):
        operation(first, 1)


@ENUMS
def test_no_inversion_and_every_member_is_true(enum):
    first = getattr(enum, TABLES[enum][0][0])
    with pytest.raises(TypeError):
        ~first
    assert all(bool(member) for member in enum.__members__.values())


@ENUMS
def test_a_bare_new_is_refused_so_no_member_holds_unset_memory(enum):
    with pytest.raises(TypeError, match=f"{enum.__name__} cannot be made by __new__ alone"):
        enum.__new__(enum)
    with pytest.raises(TypeError, match="must be"):
        enum.__new__(int)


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

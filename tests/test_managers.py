"""The contract both managers keep, ShaderManager over programs and TextureManager over textures:
entries cached by name in 128 dense slots, found by name and by index, shared with Python, and
released with their last owner. What only one of them does is in test_shader_manager.py and
test_texture_manager.py."""

import dataclasses
import gc
import re
import sys
from collections.abc import Callable

import numpy as np
import pytest

import renderer_bindings as rb
from glsl import UNIFORMS_VERTEX, WHITE_FRAGMENT


@dataclasses.dataclass
class Kind:
    """How one manager is driven. Its methods and GL queries are named after `entry` ("Program":
    GetProgram, GetProgramByIndex, GetNumPrograms, DeleteProgram, glIsProgram)."""

    manager_class: type
    entry: str
    make: Callable  # (name) -> a new entry on the current context
    cache: Callable  # (manager, name, entry)
    binding: str  # where Bind() puts the entry's GL name
    empty_repr: str
    refuses_none: str  # the message for caching None under the name "name"

    def __post_init__(self):
        self.noun = self.entry.lower() + "s"
        self.get, self.get_by_index = f"Get{self.entry}", f"Get{self.entry}ByIndex"
        self.count, self.delete = f"GetNum{self.entry}s", f"Delete{self.entry}"
        self.is_gl_object = f"glIs{self.entry}"

    def __str__(self):
        return self.manager_class.__name__

    def gl_name(self, gl, entry):
        """The entry's GL name, read back from where Bind() puts it."""
        entry.Bind()
        name = gl.glGetIntegerv(getattr(gl, self.binding))
        entry.Unbind()
        return name


def make_texture(name):
    # The width tells textures apart: one more than the name's length.
    return rb.Texture(rb.TextureData(np.full((1, len(name) + 1, 3), 7, np.uint8)))


PROGRAMS = Kind(
    rb.ShaderManager,
    "Program",
    make=lambda name: rb.Program(name, UNIFORMS_VERTEX, WHITE_FRAGMENT),
    cache=lambda manager, name, program: manager.CacheProgram(program),
    binding="GL_CURRENT_PROGRAM",
    empty_repr="ShaderManager(num_programs=0, programs=[])",
    refuses_none="ShaderManager cannot cache an empty program (None)",
)
TEXTURES = Kind(
    rb.TextureManager,
    "Texture",
    make=make_texture,
    cache=lambda manager, name, texture: manager.CacheTexture(name, texture),
    binding="GL_TEXTURE_BINDING_2D",
    empty_repr="TextureManager(num_textures=0)",
    refuses_none="TextureManager cannot cache an empty texture under the name 'name'",
)


@pytest.fixture(params=[PROGRAMS, TEXTURES], ids=str)
def kind(request):
    return request.param


@pytest.fixture
def manager(kind):
    return kind.manager_class()


@pytest.fixture
def fill(gl, kind, manager):
    """Caches a new entry under each name; returns the entries."""

    def cache(*names):
        entries = [kind.make(name) for name in names]
        for name, entry in zip(names, entries):
            kind.cache(manager, name, entry)
        return entries

    return cache


def call(manager, method, *args):
    return getattr(manager, method)(*args)


def test_a_new_manager_is_empty_and_needs_no_context(kind, manager):
    assert len(manager) == 0 and call(manager, kind.count) == 0
    assert list(manager) == []
    assert call(manager, kind.get, "missing") is None and manager["missing"] is None
    assert repr(manager) == kind.empty_repr


def test_cached_entries_come_back_as_the_same_objects(kind, manager, fill):
    first, second = fill("first", "second")
    assert (len(manager), call(manager, kind.count)) == (2, 2)
    assert call(manager, kind.get, "first") is first and manager["second"] is second
    assert call(manager, kind.get_by_index, 0) is first and manager[1] is second
    assert list(manager) == [first, second]  # iteration stops at the IndexError past the count
    assert all(found is expected for found, expected in zip(manager, [first, second]))
    assert second in manager


def test_the_manager_shares_the_object_with_python(gl, kind, manager):
    entry = kind.make("mine")
    before = sys.getrefcount(entry)
    kind.cache(manager, "mine", entry)
    assert sys.getrefcount(entry) == before  # the manager shares the C++ object, not the Python one
    name = kind.gl_name(gl, entry)
    del entry
    gc.collect()
    survivor = manager["mine"]
    assert getattr(gl, kind.is_gl_object)(name)
    assert kind.gl_name(gl, survivor) == name


def test_names_may_be_bytes_or_bytearray(kind, manager, fill):
    (entry,) = fill("name")
    assert manager[b"name"] is entry and manager[bytearray(b"name")] is entry
    assert call(manager, kind.get, b"name") is entry


@pytest.mark.parametrize("key", [-1, 2**32, 1.5, None, [0]], ids=repr)
def test_keys_of_another_type_raise_type_error(manager, fill, key):
    fill("only")
    with pytest.raises(TypeError):
        manager[key]


@pytest.mark.parametrize("index", [1, 127, 2**32 - 1])
def test_an_index_at_or_past_the_count_raises_index_error(kind, manager, fill, index):
    fill("only")
    message = f"index {index} is out of range: it holds 1 {kind.noun}"
    with pytest.raises(IndexError, match=message):
        manager[index]
    with pytest.raises(IndexError, match=message):
        call(manager, kind.get_by_index, index)


def test_caching_a_name_again_replaces_the_entry_in_its_slot(kind, manager, fill):
    old, other = fill("name", "other")
    (new,) = fill("name")
    assert new is not old
    assert len(manager) == 2
    assert manager["name"] is new and manager[0] is new and manager[1] is other


def test_deleting_keeps_the_slots_dense_and_the_names_right(kind, manager, fill):
    a, b, c, d = fill("a", "b", "c", "d")
    call(manager, kind.delete, "b")
    assert list(manager) == [a, d, c]  # the last entry moved into the freed slot
    assert manager["d"] is d and manager["b"] is None
    call(manager, kind.delete, "c")  # the last slot itself
    assert list(manager) == [a, d]
    call(manager, kind.delete, "not cached")  # nothing to do
    call(manager, kind.delete, "a")
    call(manager, kind.delete, "d")
    assert len(manager) == 0 and list(manager) == []
    with pytest.raises(IndexError):
        manager[0]
    # The script's own references still work after the manager let go.
    for entry in (a, b, c, d):
        entry.Bind()
        entry.Unbind()
    (e,) = fill("e")
    assert manager[0] is e


def test_a_deleted_entry_is_released_with_its_last_owner(gl, kind, manager, fill):
    name = kind.gl_name(gl, fill("temp")[0])
    gc.collect()
    assert getattr(gl, kind.is_gl_object)(name)  # the manager keeps it alive
    call(manager, kind.delete, "temp")
    gc.collect()
    assert not getattr(gl, kind.is_gl_object)(name)


def test_a_full_table_refuses_a_new_name_and_keeps_its_entries(kind, manager, fill):
    names = [f"entry{i}" for i in range(128)]
    entries = fill(*names)
    extra = kind.make("one too many")
    with pytest.raises(ValueError, match=f"{kind.manager_class.__name__} is full: it holds 128 {kind.noun}"):
        kind.cache(manager, "one too many", extra)
    assert len(manager) == 128 and manager["one too many"] is None
    assert all(manager[name] is entry for name, entry in zip(names, entries))
    assert all(manager[i] is entry for i, entry in enumerate(entries))
    # A known name can still be replaced, and a freed slot reused.
    (replacement,) = fill("entry5")
    assert manager["entry5"] is replacement and len(manager) == 128
    call(manager, kind.delete, "entry0")
    (late,) = fill("late")
    assert manager[127] is late and len(manager) == 128


def test_entries_outlive_their_manager(gl, kind):
    manager = kind.manager_class()
    survivor, orphan = kind.make("survivor"), kind.make("orphan")
    kind.cache(manager, "survivor", survivor)
    kind.cache(manager, "orphan", orphan)
    orphan_name, survivor_name = kind.gl_name(gl, orphan), kind.gl_name(gl, survivor)
    del orphan, manager
    gc.collect()
    assert not getattr(gl, kind.is_gl_object)(orphan_name)  # its last owner was the manager
    assert getattr(gl, kind.is_gl_object)(survivor_name)
    assert kind.gl_name(gl, survivor) == survivor_name


def test_caching_none_is_refused(gl, kind, manager):
    with pytest.raises(ValueError, match=re.escape(kind.refuses_none)):
        kind.cache(manager, "name", None)
    assert len(manager) == 0


def test_attributes_cannot_be_added(kind, manager):
    with pytest.raises(AttributeError):
        manager.entries = []

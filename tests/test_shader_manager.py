"""ShaderManager: programs cached by name and dense slot, shared with Python, released with their last owner."""

import gc
import sys
import textwrap

import pytest

import renderer_bindings as rb
from conftest import run_python

VERTEX_SOURCE = """#version 330 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
"""

FRAGMENT_SOURCE = """#version 330 core
uniform float u_value;
out vec4 color;
void main() { color = vec4(u_value); }
"""

BROKEN_SOURCE = "#version 330 core\nvoid main() { oops }\n"


@pytest.fixture
def manager(gl):
    return rb.ShaderManager()


def load(manager, *names):
    return [manager.LoadProgram(name, VERTEX_SOURCE, FRAGMENT_SOURCE) for name in names]


def test_new_manager_is_empty():
    manager = rb.ShaderManager()  # needs no GL context
    assert len(manager) == 0
    assert manager.GetNumPrograms() == 0
    assert list(manager) == []
    assert manager.GetProgram("missing") is None
    assert repr(manager) == "ShaderManager(num_programs=0, programs=[])"


def test_loaded_program_comes_back_as_the_same_object(gl, manager):
    program = manager.LoadProgram("basic", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert isinstance(program, rb.Program) and program.linked and program.name == "basic"
    assert gl.glIsProgram(program.opengl_id)
    assert manager["basic"] is program
    assert manager.GetProgram("basic") is program
    assert manager[0] is program
    assert manager.GetProgramByIndex(0) is program
    assert (len(manager), manager.GetNumPrograms()) == (1, 1)
    assert repr(manager) == "ShaderManager(num_programs=1, programs=[basic])"


def test_cached_program_is_shared_with_the_manager(gl, manager):
    program = rb.Program("mine", VERTEX_SOURCE, FRAGMENT_SOURCE)
    before = sys.getrefcount(program)
    manager.CacheProgram(program)
    assert sys.getrefcount(program) == before  # the manager shares the C++ object, not the Python one
    assert manager["mine"] is program
    opengl_id = program.opengl_id
    del program
    gc.collect()
    survivor = manager["mine"]
    assert survivor.opengl_id == opengl_id and gl.glIsProgram(opengl_id)
    survivor.Bind()
    survivor.SetFloat("u_value", 0.5)
    survivor.Unbind()


def test_iteration_ends_with_index_error(manager):
    programs = load(manager, "a", "b", "c")
    assert [p.name for p in manager] == ["a", "b", "c"]
    assert all(found is expected for found, expected in zip(manager, programs))
    with pytest.raises(IndexError, match="index 3 is out of range: it holds 3 programs"):
        manager[3]
    with pytest.raises(IndexError):
        manager.GetProgramByIndex(2**32 - 1)


@pytest.mark.parametrize("key", [-1, 1.5, None, 2**32, [0]])
def test_bad_keys_raise_type_error(manager, key):
    load(manager, "a")
    with pytest.raises(TypeError):
        manager[key]


@pytest.mark.parametrize("call", [
    lambda m: m.LoadProgram(None, VERTEX_SOURCE, FRAGMENT_SOURCE),
    lambda m: m.LoadProgram("p", VERTEX_SOURCE),
    lambda m: m.GetProgram(None),
    lambda m: m.DeleteProgram(3),
    lambda m: m.GetProgramByIndex(-1),
    lambda m: m.CacheProgram("basic"),
    lambda m: m.CacheProgram(program=None),
], ids=["load-none", "load-too-few", "get-none", "delete-int", "index-negative", "cache-str", "keyword"])
def test_wrong_argument_types_raise_type_error(manager, call):
    with pytest.raises(TypeError):
        call(manager)
    assert len(manager) == 0


def test_caching_none_is_refused(manager):
    with pytest.raises(ValueError, match="cannot cache an empty program"):
        manager.CacheProgram(None)
    assert len(manager) == 0


def test_same_name_replaces_the_entry(gl, manager):
    first, other = load(manager, "dup", "other")
    second = manager.LoadProgram("dup", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert second is not first
    assert len(manager) == 2
    assert manager["dup"] is second and manager[0] is second and manager[1] is other
    third = rb.Program("dup", VERTEX_SOURCE, FRAGMENT_SOURCE)
    manager.CacheProgram(third)
    assert len(manager) == 2 and manager["dup"] is third


def test_delete_keeps_slots_dense(manager):
    a, b, c, d = load(manager, "a", "b", "c", "d")
    manager.DeleteProgram("b")
    assert len(manager) == 3
    assert [p.name for p in manager] == ["a", "d", "c"]  # the last entry moved into the freed slot
    assert manager["d"] is d and manager["b"] is None
    manager.DeleteProgram("c")  # the last slot itself
    assert [p.name for p in manager] == ["a", "d"]
    manager.DeleteProgram("missing")  # nothing to do
    manager.DeleteProgram("a")
    manager.DeleteProgram("d")
    assert len(manager) == 0 and list(manager) == []
    assert all(program.linked for program in (a, b, c, d))  # Python still owns them


def test_deleted_program_released_with_last_owner(gl, manager):
    opengl_id = load(manager, "temp")[0].opengl_id
    gc.collect()
    assert gl.glIsProgram(opengl_id)  # the manager keeps it alive
    manager.DeleteProgram("temp")
    gc.collect()
    assert not gl.glIsProgram(opengl_id)


def test_full_table_refuses_a_new_name_and_keeps_its_entries(manager):
    names = [f"program{i}" for i in range(128)]
    programs = load(manager, *names)
    with pytest.raises(ValueError, match="ShaderManager is full: it holds 128 programs"):
        manager.LoadProgram("one-too-many", VERTEX_SOURCE, FRAGMENT_SOURCE)
    with pytest.raises(ValueError, match="ShaderManager is full"):
        manager.CacheProgram(rb.Program("cached-too-many", VERTEX_SOURCE, FRAGMENT_SOURCE))
    assert len(manager) == 128
    assert manager["one-too-many"] is None and manager["cached-too-many"] is None
    assert all(manager[name] is program for name, program in zip(names, programs))
    assert all(manager[i] is program for i, program in enumerate(programs))
    # A known name can still be replaced, and a freed slot reused.
    replacement = manager.LoadProgram("program5", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert manager["program5"] is replacement and len(manager) == 128
    manager.DeleteProgram("program0")
    late = manager.LoadProgram("late", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert manager[127] is late and len(manager) == 128


def test_program_outlives_deleted_manager(gl):
    manager = rb.ShaderManager()
    program = manager.LoadProgram("survivor", VERTEX_SOURCE, FRAGMENT_SOURCE)
    orphan_id = manager.LoadProgram("orphan", VERTEX_SOURCE, FRAGMENT_SOURCE).opengl_id
    del manager
    gc.collect()
    assert not gl.glIsProgram(orphan_id)  # its last owner was the manager
    assert gl.glIsProgram(program.opengl_id)
    program.Bind()
    program.SetFloat("u_value", 0.25)
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == program.opengl_id
    program.Unbind()


def test_failed_program_is_cached_as_it_is(manager):
    program = manager.LoadProgram("broken", VERTEX_SOURCE, BROKEN_SOURCE)
    assert program.linked is False
    assert manager["broken"] is program


def test_loading_without_a_context_raises_and_caches_nothing():
    script = textwrap.dedent("""
        import renderer_bindings as rb
        manager = rb.ShaderManager()
        try:
            manager.LoadProgram("p", "x", "y")
        except RuntimeError as error:
            print(error)
        print(len(manager))
    """)
    result = run_python(script)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["no current OpenGL context: create a Window first", "0"]


def test_bytes_names_are_accepted(manager):
    program = manager.LoadProgram(b"raw", VERTEX_SOURCE, bytearray(FRAGMENT_SOURCE.encode()))
    assert manager["raw"] is program and manager[b"raw"] is program


def test_undefined_attribute_cannot_be_assigned(manager):
    with pytest.raises(AttributeError):
        manager.programs = []

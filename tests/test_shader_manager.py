"""What ShaderManager adds to the managers' contract (test_managers.py): programs compiled and linked
under a name by LoadProgram."""

import pytest

import renderer_bindings as rb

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


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.LoadProgram(None, VERTEX_SOURCE, FRAGMENT_SOURCE),
        lambda m: m.LoadProgram("p", VERTEX_SOURCE),
        lambda m: m.GetProgram(None),
        lambda m: m.DeleteProgram(3),
        lambda m: m.GetProgramByIndex(-1),
        lambda m: m.CacheProgram("basic"),
        lambda m: m.CacheProgram(program=None),
    ],
    ids=["load-none", "load-too-few", "get-none", "delete-int", "index-negative", "cache-str", "keyword"],
)
def test_wrong_argument_types_raise_type_error(manager, call):
    with pytest.raises(TypeError):
        call(manager)
    assert len(manager) == 0


def test_loading_a_known_name_replaces_the_entry(manager):
    first, other = load(manager, "dup", "other")
    (second,) = load(manager, "dup")
    assert second is not first and second.linked
    assert len(manager) == 2 and manager["dup"] is second and manager[0] is second and manager[1] is other


def test_loading_into_a_full_table_is_refused(manager):
    load(manager, *(f"program{i}" for i in range(128)))
    with pytest.raises(ValueError, match="ShaderManager is full: it holds 128 programs"):
        manager.LoadProgram("one-too-many", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert len(manager) == 128 and manager["one-too-many"] is None


def test_failed_program_is_cached_as_it_is(manager):
    program = manager.LoadProgram("broken", VERTEX_SOURCE, BROKEN_SOURCE)
    assert program.linked is False
    assert manager["broken"] is program


def test_bytes_names_are_accepted(manager):
    program = manager.LoadProgram(b"raw", VERTEX_SOURCE, bytearray(FRAGMENT_SOURCE.encode()))
    assert manager["raw"] is program and manager[b"raw"] is program

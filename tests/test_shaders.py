"""ShaderType, Shader and Program: real GLSL compiled and linked, uniforms read back through the system GL."""

import gc

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import env_with_sanitizer_options, run_python
from glsl import BROKEN_FRAGMENT, UNIFORMS_VERTEX, WHITE_FRAGMENT

VERTEX_SOURCE = UNIFORMS_VERTEX
FRAGMENT_SOURCE = WHITE_FRAGMENT
BROKEN_FRAGMENT_SOURCE = BROKEN_FRAGMENT

# Compiles, but calls a function that no stage defines: linking fails.
UNRESOLVED_FRAGMENT_SOURCE = """#version 330 core
out vec4 color;
vec4 shade();
void main() { color = shade(); }
"""

ROW_BY_ROW = np.arange(16, dtype=np.float32).reshape(4, 4)
COLUMN_MAJOR_OF_ROW_BY_ROW = [0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15]


@pytest.fixture
def program(gl):
    return rb.Program("basic", VERTEX_SOURCE, FRAGMENT_SOURCE)


def read_uniform(gl, program, name, count, kind=np.float32):
    location = gl.glGetUniformLocation(program.opengl_id, name)
    assert location >= 0, f"{name} is not an active uniform"
    out = np.zeros(count, dtype=kind)
    if kind == np.int32:
        gl.glGetUniformiv(program.opengl_id, location, out)
    else:
        gl.glGetUniformfv(program.opengl_id, location, out)
    return out.tolist()


# ------------------------------------------------------------------ ShaderType

# ---------------------------------------------------------------------- Shader


@pytest.mark.parametrize(
    "stage, source", [(rb.ShaderType.VERTEX, VERTEX_SOURCE), (rb.ShaderType.FRAGMENT, FRAGMENT_SOURCE)]
)
def test_shader_compiles_in_gl(gl, stage, source):
    shader = rb.Shader("stage", stage, source)
    assert shader.compiled is True
    assert gl.glIsShader(shader.opengl_id)
    assert gl.glGetShaderiv(shader.opengl_id, gl.GL_COMPILE_STATUS) == gl.GL_TRUE
    assert (
        gl.glGetShaderiv(shader.opengl_id, gl.GL_SHADER_TYPE)
        == {rb.ShaderType.VERTEX: gl.GL_VERTEX_SHADER, rb.ShaderType.FRAGMENT: gl.GL_FRAGMENT_SHADER}[stage]
    )
    assert (shader.name, shader.type, shader.source) == ("stage", stage, source)
    assert shader.type is not shader.type  # a new enumeration object for each read
    assert repr(shader) == f"Shader(name=stage, type={stage.name}, opengl_id={shader.opengl_id}, compiled=True)"


def test_broken_shader_reports_and_logs(gl, capfd):
    shader = rb.Shader("broken", rb.ShaderType.FRAGMENT, BROKEN_FRAGMENT_SOURCE)
    assert shader.compiled is False
    assert repr(shader) == f"Shader(name=broken, type=FRAGMENT, opengl_id={shader.opengl_id}, compiled=False)"
    err = capfd.readouterr().err
    assert "[error]" in err and "'broken'" in err
    # The GL info log itself is in the message.
    assert gl.glGetShaderInfoLog(shader.opengl_id).decode().strip() in err


def test_shader_name_deleted_with_last_reference(gl):
    shader = rb.Shader("short-lived", rb.ShaderType.VERTEX, VERTEX_SOURCE)
    name = shader.opengl_id
    del shader
    gc.collect()
    assert not gl.glIsShader(name)


# --------------------------------------------------------------------- Program


def test_program_links(gl, program):
    assert program.linked is True
    assert program.num_shaders == 2
    assert program.opengl_id != 0
    assert gl.glIsProgram(program.opengl_id)
    assert gl.glGetProgramiv(program.opengl_id, gl.GL_LINK_STATUS) == gl.GL_TRUE
    assert gl.glGetProgramiv(program.opengl_id, gl.GL_ATTACHED_SHADERS) == 2
    assert repr(program) == f"Program(name=basic, opengl_id={program.opengl_id}, linked=True, num_shaders=2)"
    assert str(program) == repr(program)


@pytest.mark.parametrize(
    "fragment, logged",
    [
        (BROKEN_FRAGMENT_SOURCE, "did not compile"),
        (UNRESOLVED_FRAGMENT_SOURCE, "failed to link"),
    ],
    ids=["compile-error", "link-error"],
)
def test_failed_program_reports_and_logs(gl, capfd, fragment, logged):
    program = rb.Program("faulty", VERTEX_SOURCE, fragment)  # raises nothing
    assert program.linked is False
    assert program.num_shaders == 2
    assert repr(program) == f"Program(name=faulty, opengl_id={program.opengl_id}, linked=False, num_shaders=2)"
    err = capfd.readouterr().err
    assert "[error]" in err and "'faulty'" in err and logged in err
    if logged == "failed to link":
        assert gl.glGetProgramInfoLog(program.opengl_id).decode().strip() in err
    # Its uniforms do not exist: setting one is ignored and leaves no GL error.
    program.SetFloat("u_float", 1.0)
    with pytest.raises(RuntimeError, match="'faulty' cannot be bound: it did not link") as raised:
        program.Bind()
    # The exception carries the driver's own words, not only a pointer to the log.
    first_line = next(line for line in rd.info_log(program).splitlines() if line and not line.endswith(":"))
    assert first_line in str(raised.value)


def test_bind_and_unbind(gl, program):
    program.Bind()
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == program.opengl_id
    program.Unbind()
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == 0


def test_program_and_its_shaders_deleted_with_last_reference(gl):
    program = rb.Program("short-lived", VERTEX_SOURCE, FRAGMENT_SOURCE)
    program_name = program.opengl_id
    shader_names = list(gl.glGetAttachedShaders(program_name))
    assert len(shader_names) == 2
    del program
    gc.collect()
    assert not gl.glIsProgram(program_name)
    assert not any(gl.glIsShader(name) for name in shader_names)


# ---------------------------------------------------------------- uniforms

SETTER_CASES = [
    ("SetInt", "u_int", -7, np.int32, [-7]),
    ("SetInt", "u_int", 2**31 - 1, np.int32, [2**31 - 1]),
    ("SetFloat", "u_float", 2, np.float32, [2.0]),
    ("SetFloat", "u_float", 0.1, np.float32, [np.float32(0.1)]),
    ("SetVec2", "u_vec2", np.array([1.5, -2.5], dtype=np.float32), np.float32, [1.5, -2.5]),
    ("SetVec3", "u_vec3", [1, 2, 3], np.float32, [1.0, 2.0, 3.0]),
    ("SetVec3", "u_vec3", np.array([0.1, 0.2, 0.3]), np.float32, np.float32([0.1, 0.2, 0.3]).tolist()),
    ("SetVec4", "u_vec4", [1, 2, 3, 4], np.float32, [1.0, 2.0, 3.0, 4.0]),
    ("SetVec4", "u_vec4", np.float32([[1, 2], [3, 4]]), np.float32, [1.0, 2.0, 3.0, 4.0]),
    ("SetVec4", "u_vec4", np.float32([1, 2, 3, 4])[::-1], np.float32, [4.0, 3.0, 2.0, 1.0]),
    ("SetVec4", "u_vec4", np.float32([1, 0, 2, 0, 3, 0, 4, 0])[::2], np.float32, [1.0, 2.0, 3.0, 4.0]),
    ("SetVec4", "u_vec4", np.array([1, 2, 3, 4], dtype=">f4"), np.float32, [1.0, 2.0, 3.0, 4.0]),
    ("SetMat4", "u_mat", ROW_BY_ROW, np.float32, COLUMN_MAJOR_OF_ROW_BY_ROW),
    ("SetMat4", "u_mat", ROW_BY_ROW.T, np.float32, list(range(16))),
    ("SetMat4", "u_mat", np.asfortranarray(ROW_BY_ROW), np.float32, COLUMN_MAJOR_OF_ROW_BY_ROW),
    ("SetMat4", "u_mat", ROW_BY_ROW.astype(np.float64).tolist(), np.float32, COLUMN_MAJOR_OF_ROW_BY_ROW),
]


@pytest.mark.smoke
@pytest.mark.parametrize("setter, uniform, value, kind, expected", SETTER_CASES)
def test_setter_changes_uniform_in_gl(gl, program, setter, uniform, value, kind, expected):
    program.Bind()
    getattr(program, setter)(uniform, value)
    assert read_uniform(gl, program, uniform, len(expected), kind) == expected


def test_setter_targets_its_own_program_and_keeps_the_binding(gl, program):
    other = rb.Program("other", VERTEX_SOURCE, FRAGMENT_SOURCE)
    other.Bind()
    program.SetVec3("u_vec3", [7, 8, 9])
    assert read_uniform(gl, program, "u_vec3", 3) == [7.0, 8.0, 9.0]
    assert read_uniform(gl, other, "u_vec3", 3) == [0.0, 0.0, 0.0]
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == other.opengl_id
    other.Unbind()
    program.SetInt("u_int", 11)  # no program bound at all
    assert read_uniform(gl, program, "u_int", 1, np.int32) == [11]
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == 0


def test_setters_of_a_subclass_instance(gl):
    class Derived(rb.Program):
        pass

    program = Derived("derived", VERTEX_SOURCE, FRAGMENT_SOURCE)
    program.SetVec3("u_vec3", np.float32([1, 2, 3]))
    program.SetInt("u_int", 4)
    assert read_uniform(gl, program, "u_vec3", 3) == [1.0, 2.0, 3.0]
    assert read_uniform(gl, program, "u_int", 1, np.int32) == [4]


@pytest.mark.parametrize(
    "cls, method, parameters",
    [
        (rb.Program, "Bind", ""),
        (rb.Program, "Unbind", ""),
        (rb.Program, "SetInt", ", arg0: str, arg1: int"),
        (rb.Program, "SetFloat", ", arg0: str, arg1: float"),
        (rb.Program, "SetVec2", ", arg0: str, arg1: numpy.ndarray[numpy.float32]"),
        (rb.Program, "SetVec3", ", arg0: str, arg1: numpy.ndarray[numpy.float32]"),
        (rb.Program, "SetVec4", ", arg0: str, arg1: numpy.ndarray[numpy.float32]"),
        (rb.Program, "SetMat4", ", arg0: str, arg1: numpy.ndarray[numpy.float32]"),
        (rb.VertexBuffer, "Bind", ""),
        (rb.IndexBuffer, "Unbind", ""),
        (rb.VertexArray, "Bind", ""),
        (rb.Texture, "Unbind", ""),
    ],
)
def test_per_frame_methods_keep_their_signature(cls, method, parameters):
    function = getattr(cls, method)
    assert function.__name__ == method
    assert function.__doc__ == f"{method}(self: renderer_bindings.{cls.__name__}{parameters}) -> None\n"


def test_per_frame_methods_called_bound_unbound_and_on_the_wrong_object(gl, program):
    setter = program.SetVec3
    setter("u_vec3", np.float32([1, 2, 3]))
    assert read_uniform(gl, program, "u_vec3", 3) == [1.0, 2.0, 3.0]
    rb.Program.SetVec3(program, "u_vec3", np.float32([4, 5, 6]))
    assert read_uniform(gl, program, "u_vec3", 3) == [4.0, 5.0, 6.0]
    with pytest.raises(TypeError):
        rb.Program.SetVec3(rb.Shader("s", rb.ShaderType.VERTEX, VERTEX_SOURCE), "u_vec3", [1, 2, 3])
    with pytest.raises(TypeError):
        rb.Program.Bind()


def test_setters_without_program_uniform_functions_bind_and_restore():
    """Before OpenGL 4.1 the setters bind their program for the moment; Mesa can be asked for such a context."""
    result = run_python(f"""
        import os
        os.environ["MESA_GL_VERSION_OVERRIDE"] = "3.3"
        os.environ["PYOPENGL_PLATFORM"] = "egl"
        import numpy as np
        import renderer_bindings as rb
        from OpenGL import GL
        try:
            window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        except RuntimeError:
            raise SystemExit("no EGL")
        print(GL.glGetString(GL.GL_VERSION).decode().split()[0])
        program = rb.Program("p", {VERTEX_SOURCE!r}, {FRAGMENT_SOURCE!r})
        other = rb.Program("other", {VERTEX_SOURCE!r}, {FRAGMENT_SOURCE!r})
        other.Bind()
        program.SetVec3("u_vec3", np.float32([7, 8, 9]))
        program.SetMat4("u_mat", np.arange(16, dtype=np.float32).reshape(4, 4))
        out = np.zeros(16, np.float32)
        GL.glGetUniformfv(program.opengl_id, GL.glGetUniformLocation(program.opengl_id, "u_vec3"), out)
        print(out[:3].tolist())
        GL.glGetUniformfv(program.opengl_id, GL.glGetUniformLocation(program.opengl_id, "u_mat"), out)
        print(out.tolist() == {COLUMN_MAJOR_OF_ROW_BY_ROW!r})
        print(GL.glGetIntegerv(GL.GL_CURRENT_PROGRAM) == other.opengl_id)
    """)
    if result.returncode == 1 and result.stderr.strip().endswith("no EGL"):
        pytest.skip("no headless EGL context here")
    assert result.returncode == 0, result.stderr
    version, *lines = result.stdout.splitlines()
    if version != "3.3":
        pytest.skip(f"the driver ignored MESA_GL_VERSION_OVERRIDE (OpenGL {version})")
    assert lines == ["[7.0, 8.0, 9.0]", "True", "True"]


def test_unknown_uniform_is_ignored(gl, program):
    for setter, value in [
        ("SetInt", 1),
        ("SetFloat", 1.0),
        ("SetVec2", [1, 2]),
        ("SetVec3", [1, 2, 3]),
        ("SetVec4", [1, 2, 3, 4]),
        ("SetMat4", ROW_BY_ROW),
    ]:
        getattr(program, setter)("no_such_uniform", value)
    # The gl fixture checks that no GL error was left behind.


CONVERSION_ERRORS = [
    ("SetVec2", "u_vec2", np.zeros(0, np.float32), "Incompatible array size, expected 2 elements"),
    ("SetVec2", "u_vec2", [1, 2, 3], "Incompatible array size, expected 2 elements"),
    ("SetVec3", "u_vec3", [1, 2], "Incompatible array size, expected 3 elements"),
    ("SetVec4", "u_vec4", np.arange(5, dtype=np.float32), "Incompatible array size, expected 4 elements"),
    (
        "SetMat4",
        "u_mat",
        np.arange(16, dtype=np.float32),
        "nparray_to_matrix: incompatible array dimensions. It requires an (n, n) array, so two dimensions are required",
    ),
    (
        "SetMat4",
        "u_mat",
        np.zeros((4, 4, 1), np.float32),
        "nparray_to_matrix: incompatible array dimensions. It requires an (n, n) array, so two dimensions are required",
    ),
    (
        "SetMat4",
        "u_mat",
        np.zeros((3, 3), np.float32),
        "nparray_to_matrix: incompatible array size. It expects a (n, n) matrix of size 'n'",
    ),
    (
        "SetMat4",
        "u_mat",
        np.zeros((4, 3), np.float32),
        "nparray_to_matrix: incompatible array size. It expects a (n, n) matrix of size 'n'",
    ),
    (
        "SetMat4",
        "u_mat",
        np.zeros((4, 5), np.float32),
        "nparray_to_matrix: incompatible array size. It expects a (n, n) matrix of size 'n'",
    ),
]

SENTINELS = {
    "u_vec2": ("SetVec2", [9, 9], 2),
    "u_vec3": ("SetVec3", [9, 9, 9], 3),
    "u_vec4": ("SetVec4", [9, 9, 9, 9], 4),
    "u_mat": ("SetMat4", np.full((4, 4), 9, np.float32), 16),
}


@pytest.mark.parametrize("setter, uniform, value, message", CONVERSION_ERRORS)
def test_bad_array_raises_and_changes_nothing(gl, program, setter, uniform, value, message):
    sentinel_setter, sentinel, count = SENTINELS[uniform]
    getattr(program, sentinel_setter)(uniform, sentinel)
    with pytest.raises(RuntimeError) as error:
        getattr(program, setter)(uniform, value)
    assert str(error.value) == message
    assert read_uniform(gl, program, uniform, count) == [9.0] * count


@pytest.mark.parametrize(
    "call",
    [
        lambda p: p.SetInt("u_int", 2.5),
        lambda p: p.SetInt("u_int", 2**31),
        lambda p: p.SetInt("u_int", "1"),
        lambda p: p.SetFloat("u_float", "1.0"),
        lambda p: p.SetFloat(3, 1.0),
        lambda p: p.SetVec3("u_vec3", {"x": 1}),
        lambda p: p.SetVec3("u_vec3", ["a", "b", "c"]),
        lambda p: p.SetMat4("u_mat", {}),
        lambda p: p.SetInt(name="u_int", value=1),
    ],
    ids=[
        "int-float",
        "int-overflow",
        "int-str",
        "float-str",
        "name-int",
        "vec-dict",
        "vec-text",
        "mat-dict",
        "keywords",
    ],
)
def test_wrong_argument_types_raise_type_error_and_change_nothing(gl, program, call):
    program.SetInt("u_int", 5)
    program.SetFloat("u_float", 5.0)
    program.SetVec3("u_vec3", [5, 5, 5])
    with pytest.raises(TypeError):
        call(program)
    assert read_uniform(gl, program, "u_int", 1, np.int32) == [5]
    assert read_uniform(gl, program, "u_float", 1) == [5.0]
    assert read_uniform(gl, program, "u_vec3", 3) == [5.0, 5.0, 5.0]


@pytest.mark.parametrize(
    "make",
    [
        lambda: rb.Shader("s", 1, FRAGMENT_SOURCE),
        lambda: rb.Shader("s", rb.WindowBackend.TYPE_GLFW, FRAGMENT_SOURCE),
        lambda: rb.Shader(1, rb.ShaderType.FRAGMENT, FRAGMENT_SOURCE),
        lambda: rb.Shader("s", rb.ShaderType.FRAGMENT),
        lambda: rb.Program("p", VERTEX_SOURCE),
        lambda: rb.Program("p", VERTEX_SOURCE, 3),
        lambda: rb.Program("p", "\ud800", FRAGMENT_SOURCE),
    ],
    ids=["type-int", "type-other-enum", "name-int", "too-few", "program-too-few", "source-int", "lone-surrogate"],
)
def test_constructor_type_errors(gl, make):
    with pytest.raises(TypeError):
        make()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: rb.Shader(None, rb.ShaderType.VERTEX, VERTEX_SOURCE), "Shader name must not be null"),
        (lambda: rb.Shader("s", rb.ShaderType.VERTEX, None), "Shader 's' source must not be null"),
        (lambda: rb.Program(None, VERTEX_SOURCE, FRAGMENT_SOURCE), "Program name must not be null"),
        (lambda: rb.Program("p", None, FRAGMENT_SOURCE), "Program 'p' vertex source must not be null"),
        (lambda: rb.Program("p", VERTEX_SOURCE, None), "Program 'p' fragment source must not be null"),
        (lambda: rb.Program("p", VERTEX_SOURCE, FRAGMENT_SOURCE).SetInt(None, 1), "given to SetInt must not be null"),
        (
            lambda: rb.Program("p", VERTEX_SOURCE, FRAGMENT_SOURCE).SetMat4(None, ROW_BY_ROW),
            "given to SetMat4 must not be null",
        ),
        (lambda: rb.Shader("s", rb.ShaderType(9), VERTEX_SOURCE), "Shader 's': unknown shader type UNKNOWN\\(9\\)"),
    ],
    ids=[
        "shader-name",
        "shader-source",
        "program-name",
        "vertex",
        "fragment",
        "uniform",
        "uniform-mat",
        "unknown-stage",
    ],
)
def test_null_strings_and_unknown_stage_raise_value_error(gl, call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize("attribute", ["name", "opengl_id", "linked", "num_shaders", "undefined_attribute"])
def test_program_attributes_cannot_be_assigned(program, attribute):
    with pytest.raises(AttributeError):
        setattr(program, attribute, 5)


@pytest.mark.parametrize("attribute", ["name", "type", "source", "opengl_id", "compiled", "undefined_attribute"])
def test_shader_attributes_cannot_be_assigned(gl, attribute):
    shader = rb.Shader("s", rb.ShaderType.VERTEX, VERTEX_SOURCE)
    with pytest.raises(AttributeError):
        setattr(shader, attribute, 5)


def test_bytes_names_and_invalid_utf8(gl):
    program = rb.Program(b"from-bytes", VERTEX_SOURCE.encode(), bytearray(FRAGMENT_SOURCE.encode()))
    assert program.linked and program.name == "from-bytes"
    broken_name = rb.Program(b"\xff\xfe", VERTEX_SOURCE, FRAGMENT_SOURCE)
    assert broken_name.linked
    with pytest.raises(UnicodeDecodeError):
        broken_name.name
    with pytest.raises(UnicodeDecodeError):
        repr(broken_name)
    shader = rb.Shader("s", rb.ShaderType.VERTEX, VERTEX_SOURCE.encode() + b"// \xff\n")
    with pytest.raises(UnicodeDecodeError):
        shader.source


# ---------------------------------------------------------- uniform-location cache

ARRAY_VERTEX_SOURCE = """#version 330 core
uniform float u_weights[3];
uniform vec2 u_offset;
void main() { gl_Position = vec4(u_offset, u_weights[0] + u_weights[1] + u_weights[2], 1.0); }
"""


def test_names_beyond_the_cache_still_reach_their_uniforms(gl):
    """Array elements and the array's own name, set before and after many unknown names pushed through."""
    program = rb.Program("arrays", ARRAY_VERTEX_SOURCE, FRAGMENT_SOURCE)
    for round_ in range(3):
        program.SetFloat("u_weights", 1.0 + round_)
        program.SetFloat("u_weights[1]", 2.0 + round_)
        program.SetFloat("u_weights[2]", 3.0 + round_)
        program.SetVec2("u_offset", [4.0 + round_, 5.0])
        for i in range(500):
            program.SetFloat(f"u_weights[{i + 3}]", 9.0)  # out of range: no location
            program.SetInt(f"missing_{round_}_{i}", 9)
        assert read_uniform(gl, program, "u_weights[0]", 1) == [1.0 + round_]
        assert read_uniform(gl, program, "u_weights[1]", 1) == [2.0 + round_]
        assert read_uniform(gl, program, "u_weights[2]", 1) == [3.0 + round_]
        assert read_uniform(gl, program, "u_offset", 2) == [4.0 + round_, 5.0]


def test_many_distinct_unknown_names_leave_memory_flat(egl_window):
    result = run_python(
        f"""
        import renderer_bindings as rb
        def resident_kib():
            with open("/proc/self/status") as status:
                return int(status.read().split("VmRSS:")[1].split()[0])
        window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
        program = rb.Program("p", {VERTEX_SOURCE!r}, {FRAGMENT_SOURCE!r})
        for i in range(20000):  # the allocator's own pools settle first
            program.SetFloat(f"warm-up uniform name {{i:08}}", 1.0)
        before = resident_kib()
        for i in range(400000):
            program.SetFloat(f"an unknown uniform with a long name {{i:08}}", 1.0)
        program.SetFloat("u_float", 0.25)
        print(resident_kib() - before)
        """,
        # AddressSanitizer would hold every freed block back for a while.
        env=env_with_sanitizer_options("quarantine_size_mb=0", "thread_local_quarantine_size_kb=0"),
        timeout=300,
    )
    assert result.returncode == 0, result.stderr
    growth_kib = int(result.stdout.split()[-1])
    # Kept, 400000 names of this length would take over 50 MiB.
    assert growth_kib < 4096, f"resident memory grew by {growth_kib} KiB"

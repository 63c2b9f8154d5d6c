"""renderer_draw's uniforms of every GLSL type: the mapping over a program's active uniforms, set_uniform, the
type checks of Program's own setters, and the draw-time check of depth textures read through samplers."""

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_python
from draw_helpers import FLAT_VERTEX, quad

VERTEX = "#version 430\nvoid main() { gl_Position = vec4(0.0); }\n"


def program_using(declaration, use, name="uniforms"):
    """A program whose fragment stage declares `declaration` and keeps it active through the float `use`."""
    fragment = f"#version 430\n{declaration}\nout vec4 colour;\nvoid main() {{ colour = vec4({use}); }}\n"
    program = rb.Program(name, VERTEX, fragment)
    assert program.linked, rd.info_log(program)
    return program


def use_of(glsl, array=0):
    """A float expression that reads every element of the uniform `u` of type `glsl` (arrays of `array`)."""
    if glsl.startswith(("sampler", "isampler", "usampler")):
        one = "float(textureSize(u{}, 0).x)"
    elif glsl.startswith(("image", "iimage", "uimage")):
        one = "float(imageSize(u{}).x)"
    elif "mat" in glsl:
        one = "float(u{}[0][0])"
    elif "vec" in glsl:
        one = "float(u{}.x)"
    else:
        one = "float(u{})"
    if not array:
        return one.format("")
    return " + ".join(one.format(f"[{i}]") for i in range(array))


RNG = np.random.default_rng(7)


def floats(*shape):
    return RNG.uniform(-4, 4, shape).astype(np.float32)


# (GLSL type, value given, NumPy dtype GL reads back, pure-Python scalar type or None for arrays)
ROUND_TRIPS = [
    ("float", 2.5, np.float32, float),
    ("float", 3, np.float32, float),
    ("vec2", floats(2), np.float32, None),
    ("vec3", [1, 2, 3], np.float32, None),
    ("vec4", floats(4), np.float32, None),
    ("double", 1 / 3, np.float64, float),
    ("dvec2", np.array([1e-9, 2.0]), np.float64, None),
    ("dvec3", np.array([1, 2, 3], np.float64), np.float64, None),
    ("dvec4", np.array([0.1, 0.2, 0.3, 0.4]), np.float64, None),
    ("int", -7, np.int32, int),
    ("int", np.int64(2**31 - 1), np.int32, int),
    ("ivec2", np.array([-1, 2], np.int16), np.int32, None),
    ("ivec3", [-(2**31), 0, 2**31 - 1], np.int32, None),
    ("ivec4", np.array([1, 2, 3, 4], np.int32), np.int32, None),
    ("uint", 2**32 - 1, np.uint32, int),
    ("uvec2", [0, 2**32 - 1], np.uint32, None),
    ("uvec3", np.array([1, 2, 3], np.uint8), np.uint32, None),
    ("uvec4", np.array([5, 6, 7, 8], np.uint32), np.uint32, None),
    ("bool", True, np.bool_, bool),
    ("bvec2", [True, False], np.bool_, None),
    ("bvec3", np.array([False, True, True]), np.bool_, None),
    ("bvec4", [True, True, False, True], np.bool_, None),
    ("mat2", floats(2, 2), np.float32, None),
    ("mat3", floats(3, 3), np.float32, None),
    ("mat4", floats(4, 4), np.float32, None),
    # GLSL's matCxR has C columns of R rows: NumPy writes it as R rows of C.
    ("mat2x3", floats(3, 2), np.float32, None),
    ("mat2x4", floats(4, 2), np.float32, None),
    ("mat3x2", floats(2, 3), np.float32, None),
    ("mat3x4", floats(4, 3), np.float32, None),
    ("mat4x2", floats(2, 4), np.float32, None),
    ("mat4x3", floats(3, 4), np.float32, None),
    ("dmat2", np.arange(4.0).reshape(2, 2), np.float64, None),
    ("dmat3", np.arange(9.0).reshape(3, 3) / 7, np.float64, None),
    ("dmat4", np.arange(16.0).reshape(4, 4), np.float64, None),
    ("dmat2x3", np.arange(6.0).reshape(3, 2), np.float64, None),
    ("dmat3x2", np.arange(6.0).reshape(2, 3), np.float64, None),
    ("dmat4x3", np.arange(12.0).reshape(3, 4), np.float64, None),
    ("sampler2D", 3, np.int32, int),
    ("samplerCube", 1, np.int32, int),
    ("sampler2DShadow", 2, np.int32, int),
    ("sampler2DArray", 5, np.int32, int),
    ("isampler3D", 4, np.int32, int),
    ("usampler2D", 0, np.int32, int),
    ("layout(rgba32f) readonly image2D", 1, np.int32, int),
    ("layout(r32ui) readonly uimage2D", 2, np.int32, int),
]


def raw_read(gl, program, name, dtype, count):
    """The uniform's values as glGetUniform* gives them: components in GL's storage order (matrices by column)."""
    out = np.zeros(count, dtype if dtype != np.bool_ else np.int32)
    location = gl.glGetUniformLocation(program.opengl_id, name)
    read = {
        np.float32: gl.glGetUniformfv,
        np.float64: gl.glGetUniformdv,
        np.uint32: gl.glGetUniformuiv,
    }.get(dtype, gl.glGetUniformiv)
    read(program.opengl_id, location, out)
    return out


@pytest.mark.parametrize("glsl, value, dtype, scalar", ROUND_TRIPS, ids=lambda p: str(p)[:24])
def test_every_uniform_type_round_trips(gl, glsl, value, dtype, scalar):
    program = program_using(f"uniform {glsl} u;", use_of(glsl.split()[-1]))
    uniforms = rd.uniforms(program)
    uniforms["u"] = value
    expected = np.asarray(value).astype(dtype)
    read = uniforms["u"]
    if scalar is not None:
        assert type(read) is scalar
        assert read == pytest.approx(expected.item()) if dtype in (np.float32, np.float64) else read == expected
    else:
        assert isinstance(read, np.ndarray) and read.dtype == dtype and read.shape == expected.shape
        np.testing.assert_array_equal(read, expected)
    # GL itself holds the values: matrices column by column, that is the transpose of NumPy's rows.
    stored = expected.T.reshape(-1) if expected.ndim == 2 else expected.reshape(-1)
    np.testing.assert_array_equal(
        raw_read(gl, program, "u", dtype, stored.size), stored.astype(np.int32) if dtype == np.bool_ else stored
    )
    # set_uniform writes the same way.
    rd.set_uniform(program, "u", value)
    np.testing.assert_array_equal(np.asarray(rd.uniforms(program)["u"]), expected)


@pytest.mark.parametrize(
    "declaration, length, element",
    [("float", 4, ()), ("ivec2", 3, (2,)), ("mat2x3", 2, (3, 2)), ("bool", 3, ()), ("dvec3", 2, (3,))],
)
def test_arrays_by_name_by_element_and_whole(gl, declaration, length, element):
    program = program_using(f"uniform {declaration} u[{length}];", use_of(declaration, length))
    uniforms = rd.uniforms(program)
    kind = {"f": np.float32, "i": np.int32, "m": np.float32, "b": np.bool_, "d": np.float64}[declaration[0]]
    whole = (np.arange(length * int(np.prod(element))).reshape(length, *element) % 2 + 1).astype(kind)
    uniforms["u"] = whole
    np.testing.assert_array_equal(uniforms["u"], whole)
    # "u[0]" and "u[i]" name one element; writes from an element on cover the elements after it.
    replacement = np.zeros(element, kind)
    uniforms[f"u[{length - 1}]"] = replacement
    expected = whole.copy()
    expected[length - 1] = replacement
    np.testing.assert_array_equal(uniforms["u"], expected)
    np.testing.assert_array_equal(np.asarray(uniforms["u[0]"]), whole[0])
    uniforms["u[1]"] = whole[: length - 1]
    expected[1:] = whole[: length - 1]
    np.testing.assert_array_equal(uniforms["u"], expected)


def test_the_mapping_lists_names_with_their_glsl_types(gl):
    program = program_using(
        "uniform mat4 m; uniform vec3 v[2]; uniform sampler2D s; uniform uint n;",
        "m[0][0] + v[0].x + v[1].x + texture(s, vec2(0.0)).x + float(n)",
    )
    uniforms = rd.uniforms(program)
    assert sorted(uniforms) == ["m", "n", "s", "v"]
    assert len(uniforms) == 4
    assert uniforms.types() == {"m": "mat4", "v": "vec3[2]", "s": "sampler2D", "n": "uint"}
    assert "m" in uniforms and "v[1]" in uniforms and "v[0]" in uniforms
    assert "missing" not in uniforms and 3 not in uniforms
    assert uniforms.program is program
    assert "m: mat4" in repr(uniforms)


# (GLSL declaration, value, words the ValueError must also hold)
MISMATCHES = [
    ("int u;", 2.5, "float"),
    ("int u;", True, "bool"),
    ("int u;", 2**31, "int 2147483648"),
    ("uint u;", -1, "int -1"),
    ("uint u;", 2**32, "4294967296"),
    ("bool u;", 1, "int 1"),
    ("float u;", True, "bool"),
    ("float u;", "0.5", "str"),
    ("float u;", None, "NoneType"),
    ("float u;", [1.0], "length 1"),
    ("vec3 u;", [1, 2], "length 2"),
    ("vec3 u;", np.zeros(4, np.float32), "shape (4,)"),
    ("ivec2 u;", np.zeros(2, np.float32), "float32"),
    ("mat3x2 u;", np.zeros((3, 2), np.float32), "shape (3, 2)"),
    ("mat4 u;", np.zeros(16, np.float32), "shape (16,)"),
    ("vec2 u[2];", np.zeros((3, 2), np.float32), "shape (3, 2)"),
    ("vec2 u[2];", np.zeros((0, 2), np.float32), "shape (0, 2)"),
    ("sampler2D u;", 1.0, "float"),
    ("dvec2 u;", [1j, 2], "complex128"),
    ("vec2 u;", [[1], [2, 3]], "length 2"),
]


@pytest.mark.parametrize("declaration, value, given", MISMATCHES, ids=lambda p: str(p)[:20])
def test_a_value_of_the_wrong_kind_or_shape_names_the_uniform_and_its_type(gl, declaration, value, given):
    glsl = declaration.split()[0]
    array = 2 if "[" in declaration else 0
    program = program_using(f"uniform {declaration}", use_of(glsl, array))
    uniforms = rd.uniforms(program)
    before = uniforms["u"]
    for write in (lambda: uniforms.__setitem__("u", value), lambda: rd.set_uniform(program, "u", value)):
        with pytest.raises(ValueError, match=rf"uniform 'u' of Program 'uniforms' \(GLSL type {glsl}\)") as error:
            write()
        assert given in str(error.value)
    np.testing.assert_array_equal(uniforms["u"], before)


@pytest.mark.parametrize("unit", [-1, 10**6])
def test_units_outside_the_context_are_refused(gl, unit):
    program = program_using("uniform sampler2D u;", use_of("sampler2D"))
    with pytest.raises(ValueError, match=r"sampler2D takes a texture unit 0 \.\. \d+"):
        rd.uniforms(program)["u"] = unit


def test_unknown_names_raise_key_error_naming_them(gl):
    program = program_using("uniform float known;", "known")
    uniforms = rd.uniforms(program)
    for call in (lambda: uniforms["nowhere"], lambda: uniforms.__setitem__("nowhere", 1.0)):
        with pytest.raises(KeyError, match="no active uniform 'nowhere'.*active: known"):
            call()
    with pytest.raises(KeyError, match="nowhere"):
        rd.set_uniform(program, "nowhere", 1.0)
    with pytest.raises(TypeError, match="uniform names are str"):
        uniforms[3] = 1.0
    with pytest.raises(TypeError, match="cannot be deleted"):
        del uniforms["known"]


def test_writes_go_to_their_own_program_whatever_is_bound(gl):
    program = program_using("uniform vec2 u;", "u.x")
    other = program_using("uniform vec2 u;", "u.y", name="other")
    other.Bind()
    rd.uniforms(program)["u"] = [1, 2]
    assert gl.glGetIntegerv(gl.GL_CURRENT_PROGRAM) == other.opengl_id
    np.testing.assert_array_equal(rd.uniforms(other)["u"], [0, 0])
    other.Unbind()


def test_the_mapping_keeps_its_program_alive(gl):
    uniforms = rd.uniforms(program_using("uniform float u;", "u"))
    uniforms["u"] = 4.0
    assert uniforms["u"] == 4.0


def test_without_program_uniform_functions_writes_bind_and_restore():
    """Before OpenGL 4.1 writes bind their program for the moment; Mesa can be asked for such a context."""
    out = run_python(
        """
        import os
        os.environ["MESA_GL_VERSION_OVERRIDE"] = "3.3"
        import numpy as np
        import renderer_bindings as rb, renderer_draw as rd
        window = rd.window(8, 8, "egl")
        fragment = "#version 330\\nuniform mat3x2 m; uniform ivec2 v; out vec4 c;\\n"
        fragment += "void main() { c = vec4(m[0][0] + float(v.x)); }"
        program = rb.Program("p", "#version 330\\nvoid main() { gl_Position = vec4(0.0); }", fragment)
        other = rb.Program("o", "#version 330\\nvoid main() { gl_Position = vec4(0.0); }", fragment)
        other.Bind()
        u = rd.uniforms(program)
        u["m"] = np.arange(6, dtype=np.float32).reshape(2, 3)
        u["v"] = [4, -5]
        print(u["m"].tolist(), u["v"].tolist(), rd.uniforms(other)["v"].tolist())
        """
    )
    if out.returncode != 0 and "EGL" in out.stderr:
        pytest.skip("no headless EGL context here")
    assert out.returncode == 0, out.stderr
    assert out.stdout.split() and "[[0.0, 1.0, 2.0], [3.0, 4.0, 5.0]] [4, -5] [0, 0]" in out.stdout


# ---------------------------------------------------------------- Program's own setters

SETTER_FRAGMENT = """#version 430
uniform int i; uniform uint n; uniform float f; uniform bool b; uniform vec3 v3; uniform vec4 v4;
uniform mat3 m3; uniform mat4 m4; uniform sampler2D s; uniform bvec2 bv;
out vec4 c;
void main() {
    c = vec4(float(i) + float(n) + f + float(b) + v3.x + v4.x + m3[0][0] + m4[0][0] + texture(s, vec2(0)).x
             + float(bv.x));
}
"""

VEC = np.zeros(4, np.float32)


@pytest.mark.parametrize(
    "call, uniform, glsl",
    [
        (lambda p: p.SetInt("n", 1), "n", "uint"),
        (lambda p: p.SetInt("f", 1), "f", "float"),
        (lambda p: p.SetFloat("i", 1.0), "i", "int"),
        (lambda p: p.SetVec3("v4", VEC[:3]), "v4", "vec4"),
        (lambda p: p.SetVec4("v3", VEC), "v3", "vec3"),
        (lambda p: p.SetMat4("m3", np.eye(4, dtype=np.float32)), "m3", "mat3"),
        (lambda p: p.SetFloat("s", 1.0), "s", "sampler2D"),
    ],
)
def test_setters_refuse_a_uniform_of_another_glsl_type(gl, call, uniform, glsl):
    program = rb.Program("setters", VERTEX, SETTER_FRAGMENT)
    with pytest.raises(ValueError, match=rf"Program 'setters': \w+ cannot set uniform '{uniform}'.* {glsl}:"):
        call(program)


def test_setters_keep_what_gl_accepts(gl):
    program = rb.Program("setters", VERTEX, SETTER_FRAGMENT)
    program.SetInt("i", -3)
    program.SetInt("b", 1)
    program.SetFloat("b", 0.0)
    program.SetInt("s", 2)
    program.SetVec2("bv", np.float32([1, 0]))
    program.SetVec3("v3", np.float32([1, 2, 3]))
    program.SetMat4("m4", np.eye(4, dtype=np.float32))
    program.SetFloat("not_there", 1.0)  # unknown uniforms are still ignored
    u = rd.uniforms(program)
    assert (u["i"], u["b"], u["s"]) == (-3, False, 2)
    np.testing.assert_array_equal(u["bv"], [True, False])


# ---------------------------------------------------------------- depth textures through samplers

SHADOW_FRAGMENT = """#version 430
uniform {sampler} depth_map;
out vec4 colour;
void main() {{ colour = vec4({read}); }}
"""


def depth_program(shadow):
    sampler, read = (
        ("sampler2DShadow", "texture(depth_map, vec3(0.5, 0.5, 0.5))")
        if shadow
        else ("sampler2D", "texture(depth_map, vec2(0.5)).r")
    )
    program = rb.Program(
        "depth", FLAT_VERTEX.replace("330 core", "430"), SHADOW_FRAGMENT.format(sampler=sampler, read=read)
    )
    assert program.linked, rd.info_log(program)
    return program


@pytest.mark.parametrize(
    "shadow, compare, refused",
    [(True, None, "comparison off"), (True, "lequal", None), (False, "lequal", "comparison on"), (False, None, None)],
)
def test_depth_textures_sampled_with_the_wrong_comparison_are_refused_at_the_draw(gl, shadow, compare, refused):
    texture = rd.Texture2D(np.full((4, 4), 0.25, np.float32), format="depth32f")
    texture.compare = compare
    texture.min_filter = texture.mag_filter = "nearest"
    program = depth_program(shadow)
    rd.uniforms(program)["depth_map"] = 3
    rd.bind_texture(texture, 3)
    array = quad()
    program.Bind()
    try:
        if refused is None:
            rd.draw(array)
        else:
            with pytest.raises(
                ValueError,
                match=rf"uniform 'depth_map' \(sampler2D(Shadow)?\) of Program 'depth' "
                rf"samples the depth texture {texture.opengl_id} on unit 3 with "
                rf"depth {refused}",
            ):
                rd.draw(array)
    finally:
        program.Unbind()
    assert gl.glGetIntegerv(gl.GL_ACTIVE_TEXTURE) == gl.GL_TEXTURE0 + 3

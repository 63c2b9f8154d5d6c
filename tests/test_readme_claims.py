"""The guide's object model and troubleshooting table, statement by statement: the statements no test of the
thing itself already proves are checked here. Troubleshooting messages are produced for real and must appear in
the guide (the README and docs/guide/) as the module prints them.
"""

import re
import runpy
import textwrap
from pathlib import Path

import numpy as np
import pytest

import renderer_bindings as rb
import zentrova
from conftest import run_python
from gl_readback import buffer_bytes

ROOT = Path(__file__).resolve().parent.parent
# The README and the guide's pages, where the statements and the messages are quoted.
README = "\n\n".join(page.read_text() for page in [ROOT / "README.md", *sorted((ROOT / "docs" / "guide").glob("*.md"))])

GL_DEPTH_TEST = 0x0B71
GL_TEXTURE0, GL_TEXTURE3 = 0x84C0, 0x84C3


def in_readme(message):
    """The guide quotes the module's message as it is printed."""
    return message in " ".join(README.split())


# ---------------------------------------------------------------- windows and contexts

CURRENT_CONTEXT = """
import ctypes
from OpenGL import EGL
import renderer_bindings as rb

def current():
    return ctypes.cast(EGL.eglGetCurrentContext(), ctypes.c_void_p).value
"""


def test_begin_makes_its_own_context_current_after_another_window():
    result = run_python(
        CURRENT_CONTEXT
        + textwrap.dedent(
            """
        first = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        first_context = current()
        second = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        second_context = current()
        first.Begin()
        print(current() == first_context, first_context != second_context)
        second.Begin()
        print(current() == second_context)
        """
        )
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "True", "True"]


def test_begin_makes_its_own_context_current_after_foreign_gl_code():
    result = run_python(
        CURRENT_CONTEXT
        + textwrap.dedent(
            """
        first = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        display, context = EGL.eglGetCurrentDisplay(), EGL.eglGetCurrentContext()
        draw, read = EGL.eglGetCurrentSurface(EGL.EGL_DRAW), EGL.eglGetCurrentSurface(EGL.EGL_READ)
        second = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        second_context = current()
        EGL.eglMakeCurrent(display, draw, read, context)  # another library switches behind the module's back
        second.Begin()
        print(current() == second_context)
        """
        )
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True"]


def test_begin_sets_the_viewport_and_clears_colour_and_depth(gl, egl_window):
    gl.glViewport(1, 2, 3, 4)
    gl.glClearDepth(0.25)
    gl.glClear(gl.GL_DEPTH_BUFFER_BIT)
    gl.glClearDepth(1.0)
    egl_window.Begin()
    assert [int(v) for v in gl.glGetIntegerv(gl.GL_VIEWPORT)] == [0, 0, egl_window.width, egl_window.height]
    depth = gl.glReadPixels(0, 0, 1, 1, gl.GL_DEPTH_COMPONENT, gl.GL_FLOAT)
    assert float(np.ravel(depth)[0]) == 1.0


def test_begin_leaves_depth_testing_as_it_is(gl, egl_window):
    assert not gl.glIsEnabled(GL_DEPTH_TEST), "the module enabled depth testing"
    gl.glEnable(GL_DEPTH_TEST)
    try:
        egl_window.Begin()
        assert gl.glIsEnabled(GL_DEPTH_TEST)
    finally:
        gl.glDisable(GL_DEPTH_TEST)
    egl_window.Begin()
    assert not gl.glIsEnabled(GL_DEPTH_TEST)


def test_a_fresh_window_has_no_depth_testing_after_begin():
    result = run_python(
        """
        from OpenGL import GL
        import renderer_bindings as rb
        window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        window.Begin()
        print(bool(GL.glIsEnabled(GL.GL_DEPTH_TEST)))
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["False"]


def test_the_example_scene_enables_depth_testing_itself(gl):
    scene = runpy.run_path(str(ROOT / "examples" / "scene.py"))
    program = rb.Program("cube", scene["VERTEX_SHADER"], scene["FRAGMENT_SHADER"])
    texture = rb.Texture(rb.TextureData(scene["checkerboard"]()))
    identity = np.identity(4, np.float32)
    assert not gl.glIsEnabled(GL_DEPTH_TEST)
    try:
        scene["draw_cube"](program, scene["cube_vertex_array"](program), texture, identity, identity)
        assert gl.glIsEnabled(GL_DEPTH_TEST)
    finally:
        gl.glDisable(GL_DEPTH_TEST)
        program.Unbind()
        texture.Unbind()
        gl.glBindVertexArray(0)


def test_headless_windows_receive_no_input_events(egl_window):
    calls = []
    egl_window.RegisterKeyboardCallback(lambda *args: calls.append(args))
    egl_window.RegisterMouseMoveCallback(lambda *args: calls.append(args))
    try:
        for _ in range(3):
            egl_window.Begin()
            egl_window.End()
    finally:
        egl_window.RegisterKeyboardCallback(None)
        egl_window.RegisterMouseMoveCallback(None)
    assert calls == []


def test_nothing_feeds_an_input_manager_by_itself(egl_window):
    driver = pytest.importorskip("renderer_test_support", reason="renderer_test_support is not built")
    manager = rb.InputManager()
    driver.deliver_key(egl_window, rb.Keys.KEY_A, rb.KeyAction.PRESSED, 0)
    driver.deliver_mouse_move(egl_window, 3.0, 4.0)
    assert not manager.IsKeyDown(rb.Keys.KEY_A)
    assert (manager.GetCursorPosition().x, manager.GetCursorPosition().y) == (0.0, 0.0)


# ---------------------------------------------------------------- caches and shaders

VERTEX = "#version 330 core\nlayout(location = 0) in vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n"
FRAGMENT = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n"


def test_loading_a_name_again_builds_a_new_program_and_replaces_the_entry(gl):
    shaders = rb.ShaderManager()
    first = shaders.LoadProgram("p", VERTEX, FRAGMENT)
    second = shaders.LoadProgram("p", VERTEX, FRAGMENT)
    assert second is not first and first.opengl_id != second.opengl_id
    assert shaders["p"] is second and len(shaders) == 1
    first.Bind()  # the old program lives on while the script holds it
    first.Unbind()


def test_loading_a_texture_name_again_decodes_the_file_again(gl):
    textures = rb.TextureManager()
    path = str(ROOT / "tests" / "data" / "valid" / "rgb.png")
    first = textures.LoadTexture("t", path)
    second = textures.LoadTexture("t", path)
    assert second is not first and second.texture_data() is not first.texture_data()
    assert textures["t"] is second and len(textures) == 1


def test_programs_take_source_text_not_paths(gl, tmp_path, capfd):
    (tmp_path / "cube.vert").write_text(VERTEX)
    (tmp_path / "cube.frag").write_text(FRAGMENT)
    shaders = rb.ShaderManager()
    from_paths = shaders.LoadProgram("paths", str(tmp_path / "cube.vert"), str(tmp_path / "cube.frag"))
    assert from_paths.linked is False
    assert "failed to compile" in capfd.readouterr().err
    from_text = shaders.LoadProgram("text", (tmp_path / "cube.vert").read_text(), (tmp_path / "cube.frag").read_text())
    assert from_text.linked is True


def test_a_uniform_the_compiler_removed_is_ignored_like_a_misspelt_one(gl):
    unused = FRAGMENT.replace("out vec4 color;", "uniform float u_unused;\nout vec4 color;")
    program = rb.Program("unused", VERTEX, unused)
    assert program.linked
    assert gl.glGetUniformLocation(program.opengl_id, "u_unused") == -1
    program.SetFloat("u_unused", 1.0)
    program.SetFloat("u_misspelt", 1.0)


def test_a_missing_name_used_without_a_check_fails_as_the_readme_shows():
    with pytest.raises(AttributeError) as error:
        rb.TextureManager()["name"].Bind()
    assert in_readme(f"`AttributeError: {error.value}`")


# ---------------------------------------------------------------- attributes, textures, the camera


def test_element_i_feeds_location_i_and_a_second_buffer_continues(gl):
    first = rb.VertexBuffer(
        rb.BufferLayout([["not_a_shader_name", rb.ElementType.FLOAT_3, False], ["uv", rb.ElementType.FLOAT_2, False]]),
        rb.BufferUsage.STATIC,
        np.zeros(10, np.float32),
    )
    second = rb.VertexBuffer(rb.BufferLayout([["id", rb.ElementType.INT_1, False]]), rb.BufferUsage.STATIC, [0.0])
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(first)
    assert vertex_array.num_attribs == 2
    vertex_array.AddVertexBuffer(second)
    vertex_array.Bind()
    try:
        sizes = [np.ravel(gl.glGetVertexAttribiv(i, gl.GL_VERTEX_ATTRIB_ARRAY_SIZE))[0] for i in range(3)]
        integer = [np.ravel(gl.glGetVertexAttribiv(i, gl.GL_VERTEX_ATTRIB_ARRAY_INTEGER))[0] for i in range(3)]
        enabled = [np.ravel(gl.glGetVertexAttribiv(i, gl.GL_VERTEX_ATTRIB_ARRAY_ENABLED))[0] for i in range(4)]
    finally:
        vertex_array.Unbind()
    assert [int(s) for s in sizes] == [3, 2, 1]
    assert [int(i) for i in integer] == [0, 0, 1]
    assert [int(e) for e in enabled] == [1, 1, 1, 0]


def test_texture_bind_uses_unit_0(gl):
    texture = rb.Texture(rb.TextureData(np.zeros((2, 2, 3), np.uint8)))
    gl.glActiveTexture(GL_TEXTURE3)
    on_unit_3 = int(gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D))  # what earlier tests left bound there
    try:
        texture.Bind()
        assert int(gl.glGetIntegerv(gl.GL_ACTIVE_TEXTURE)) == GL_TEXTURE0
        assert int(gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D)) not in (0, on_unit_3)
        gl.glActiveTexture(GL_TEXTURE3)
        assert int(gl.glGetIntegerv(gl.GL_TEXTURE_BINDING_2D)) == on_unit_3
    finally:
        gl.glActiveTexture(GL_TEXTURE0)
        texture.Unbind()


def uploaded_pixels(gl, texture):
    texture.Bind()
    try:
        pixels = gl.glGetTexImage(gl.GL_TEXTURE_2D, 0, gl.GL_RGB, gl.GL_UNSIGNED_BYTE)
    finally:
        texture.Unbind()
    return np.frombuffer(pixels, np.uint8).reshape(2, 2, 3)


def test_edits_through_numpy_do_not_reach_a_texture_made_earlier(gl):
    data = rb.TextureData(np.full((2, 2, 3), (255, 0, 0), np.uint8))
    texture = rb.Texture(data)
    data.numpy()[:] = (0, 255, 0)
    assert (uploaded_pixels(gl, texture) == (255, 0, 0)).all()
    assert (uploaded_pixels(gl, rb.Texture(data)) == (0, 255, 0)).all()


def test_the_camera_can_be_made_and_printed_only():
    position, target, up = zentrova.Vector3f(0, 0, 3), zentrova.Vector3f(), zentrova.Vector3f(0, 1, 0)
    camera = rb.Camera(position, target, up, rb.ProjectionData())
    assert repr(camera).startswith("Camera(position=Vector3f(0, 0, 3)")
    assert [name for name in dir(camera) if not name.startswith("_")] == []


# ---------------------------------------------------------------- arrays


def test_an_index_of_minus_one_wraps_to_4294967295(gl):
    indices = rb.IndexBuffer(rb.BufferUsage.STATIC, np.array([-1, 2], np.int64))
    stored = np.frombuffer(buffer_bytes(gl, indices.opengl_id), np.uint32)
    assert stored.tolist() == [4294967295, 2]


def test_a_pixel_value_of_300_wraps_to_44():
    assert rb.TextureData(np.full((1, 1, 3), 300, np.uint16)).numpy().tolist() == [[[44, 44, 44]]]


@pytest.mark.skipif(int(np.__version__.split(".")[0]) < 2, reason="NumPy 1 wraps list values with a warning")
def test_numpy_2_refuses_out_of_range_values_in_a_list(gl):
    with pytest.raises(TypeError):
        rb.IndexBuffer(rb.BufferUsage.STATIC, [-1, 2])


def test_zentrova_vectors_are_accepted_as_arrays(gl):
    program = rb.Program("vectors", VERTEX, FRAGMENT)
    program.SetVec3("u_light", zentrova.Vector3f(1, 2, 3))
    with pytest.raises(RuntimeError, match="expected 3 elements"):
        program.SetVec3("u_light", zentrova.Vector4f(1, 2, 3, 4))


# ---------------------------------------------------------------- troubleshooting messages


def window_error(code, env_changes=None):
    result = run_python(
        f"""
        import renderer_bindings as rb
        try:
            {code}
        except RuntimeError as error:
            print(error)
        """,
        env=env_changes,
    )
    assert result.returncode == 0, result.stderr
    return result.stdout.strip(), result.stderr


def test_a_missing_libegl_is_reported_as_the_readme_shows(tmp_path):
    for name in ("libEGL.so.1", "libEGL.so"):
        (tmp_path / name).write_text("not a library")
    message, _ = window_error("rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)", {"LD_LIBRARY_PATH": str(tmp_path)})
    assert message.startswith("cannot create a headless EGL window: libEGL.so.1 could not be loaded")
    assert in_readme(f"`RuntimeError: {message}`")


def test_missing_mesa_drivers_are_reported_as_the_readme_shows():
    missing = {"LIBGL_DRIVERS_PATH": "/nonexistent", "MESA_LOADER_DRIVER_OVERRIDE": "nonexistent"}
    message, log = window_error("rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)", missing)
    assert message.startswith("cannot create a headless EGL window: eglInitialize failed")
    assert in_readme(f"`RuntimeError: {message}`")
    assert "MESA-LOADER: failed to open" in log and in_readme("`MESA-LOADER: failed to open swrast`")


def test_an_opengl_version_the_driver_lacks_is_reported_as_the_readme_shows():
    code = (
        "config = rb.WindowConfig(); config.backend = rb.WindowBackend.TYPE_EGL; "
        "config.gl_version_major, config.gl_version_minor = 9, 0; rb.Window(config)"
    )
    message, _ = window_error(code)
    shown = re.search(r"`RuntimeError: (cannot create a headless EGL window: no OpenGL )4\.6( core context \()", README)
    assert shown and message.startswith(f"{shown[1]}9.0{shown[2]}")


def test_glfw_without_a_display_is_reported_as_the_readme_shows():
    message, _ = window_error("rb.Window(16, 16)", {"DISPLAY": None, "WAYLAND_DISPLAY": None})
    assert in_readme(f"`RuntimeError: {message}`")


def test_context_messages_are_quoted_as_the_module_prints_them():
    result = run_python(
        """
        import numpy as np
        import renderer_bindings as rb

        def error(call):
            try:
                call()
            except RuntimeError as failure:
                print(failure)

        error(rb.VertexArray)
        first = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        array = rb.VertexArray()
        second = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        error(array.Bind)
        del first
        second.Begin()
        error(array.Bind)
        """
    )
    assert result.returncode == 0, result.stderr
    none, other, gone = result.stdout.splitlines()
    assert in_readme(f"`RuntimeError: {none}`")
    assert in_readme(f"`RuntimeError: ... {other.split(' ', 1)[1]}`")
    assert in_readme(f"`RuntimeError: ... {gone.split(' ', 1)[1]}`")


def test_layout_and_enumeration_mistakes_are_reported_as_the_readme_shows():
    with pytest.raises(RuntimeError) as layout_error:
        rb.BufferLayout([("a_position", rb.ElementType.FLOAT_3, False)])
    assert in_readme(f"`RuntimeError: {layout_error.value}`")
    with pytest.raises(TypeError) as window_error_:
        rb.Window(640, 480, 2)
    first_line = str(window_error_.value).splitlines()[0].split(".")[0]
    assert in_readme(f"`TypeError: {first_line}`") and in_readme("`Window(640, 480, 2)`")

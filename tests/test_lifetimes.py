"""GL objects whose Window is gone, or that belong to another Window's context.

Every GL-backed method is listed in USES. Each scenario runs in a child process (this file run as a
script), so a crash fails the scenario, not the run; the child reports one JSON line per case."""

import gc
import json
import os
import re
import sys
from pathlib import Path

import numpy as np
import pytest

os.environ.setdefault("PYOPENGL_PLATFORM", "egl")

import renderer_bindings as rb  # noqa: E402
import renderer_draw as rd  # noqa: E402
from conftest import QUIET, run_python  # noqa: E402
from glsl import UNIFORMS_VERTEX, WHITE_FRAGMENT  # noqa: E402

VERTEX_SOURCE = UNIFORMS_VERTEX
FRAGMENT_SOURCE = WHITE_FRAGMENT

GONE = "can no longer be used: the Window that owned its OpenGL context was destroyed"
OTHER = "belongs to another Window's OpenGL context: call that window's Begin() first"
NO_CONTEXT = "no current OpenGL context: create a Window first"


def layout():
    return rb.BufferLayout([["position", rb.ElementType.FLOAT_2, False]])


def make_objects():
    """One of each GL-backed object on the current context, managers included."""
    shaders = rb.ShaderManager()
    textures = rb.TextureManager()
    objects = {
        "shader": rb.Shader("s", rb.ShaderType.VERTEX, VERTEX_SOURCE),
        "program": rb.Program("p", VERTEX_SOURCE, FRAGMENT_SOURCE),
        "vertex_buffer": rb.VertexBuffer(layout(), rb.BufferUsage.DYNAMIC, np.zeros(8, np.float32)),
        "index_buffer": rb.IndexBuffer(rb.BufferUsage.STATIC, np.arange(3, dtype=np.uint32)),
        "vertex_array": rb.VertexArray(),
        "texture": rb.Texture(rb.TextureData(np.zeros((2, 2, 4), np.uint8))),
        "shader_manager": shaders,
        "texture_manager": textures,
    }
    shaders.LoadProgram("cached", VERTEX_SOURCE, FRAGMENT_SOURCE)
    textures.CacheTexture("cached", objects["texture"])
    # A vertex array name becomes an object (one glIsVertexArray sees) when first bound.
    objects["vertex_array"].Bind()
    objects["vertex_array"].Unbind()
    # One that holds buffers, so that dropping it drops theirs too.
    objects["filled_vertex_array"] = rb.VertexArray()
    objects["filled_vertex_array"].AddVertexBuffer(objects["vertex_buffer"])
    objects["filled_vertex_array"].SetIndexBuffer(objects["index_buffer"])
    return objects


MAT = np.eye(4, dtype=np.float32)

# (case, object named in the message, use): every method that reaches GL.
USES = [
    ("Program.Bind", "Program 'p'", lambda o: o["program"].Bind()),
    ("Program.Unbind", "Program 'p'", lambda o: o["program"].Unbind()),
    ("Program.SetInt", "Program 'p'", lambda o: o["program"].SetInt("u_int", 1)),
    ("Program.SetFloat", "Program 'p'", lambda o: o["program"].SetFloat("u_float", 1.0)),
    ("Program.SetVec2", "Program 'p'", lambda o: o["program"].SetVec2("u_vec2", np.ones(2))),
    ("Program.SetVec3", "Program 'p'", lambda o: o["program"].SetVec3("u_vec3", np.ones(3))),
    ("Program.SetVec4", "Program 'p'", lambda o: o["program"].SetVec4("u_vec4", np.ones(4))),
    ("Program.SetMat4", "Program 'p'", lambda o: o["program"].SetMat4("u_mat", MAT)),
    ("Program.SetInt(unknown uniform)", "Program 'p'", lambda o: o["program"].SetInt("nowhere", 1)),
    ("uniforms(program)[name] = value", "Program 'p'", lambda o: rd.uniforms(o["program"]).__setitem__("u_mat", MAT)),
    ("uniforms(program)[name]", "Program 'p'", lambda o: rd.uniforms(o["program"])["u_vec3"]),
    ("set_uniform", "Program 'p'", lambda o: rd.set_uniform(o["program"], "u_int", 1)),
    ("VertexBuffer.Bind", "VertexBuffer", lambda o: o["vertex_buffer"].Bind()),
    ("VertexBuffer.Unbind", "VertexBuffer", lambda o: o["vertex_buffer"].Unbind()),
    ("VertexBuffer.Resize", "VertexBuffer", lambda o: o["vertex_buffer"].Resize(64)),
    ("VertexBuffer.UpdateData", "VertexBuffer", lambda o: o["vertex_buffer"].UpdateData(np.ones(4, np.float32))),
    ("VertexBuffer.UpdateData(grow)", "VertexBuffer", lambda o: o["vertex_buffer"].UpdateData(np.ones(64, np.float32))),
    ("IndexBuffer.Bind", "IndexBuffer", lambda o: o["index_buffer"].Bind()),
    ("IndexBuffer.Unbind", "IndexBuffer", lambda o: o["index_buffer"].Unbind()),
    ("VertexArray.Bind", "VertexArray", lambda o: o["vertex_array"].Bind()),
    ("VertexArray.Unbind", "VertexArray", lambda o: o["vertex_array"].Unbind()),
    ("VertexArray.AddVertexBuffer", "VertexArray", lambda o: o["vertex_array"].AddVertexBuffer(o["vertex_buffer"])),
    ("VertexArray.SetIndexBuffer", "VertexArray", lambda o: o["vertex_array"].SetIndexBuffer(o["index_buffer"])),
    ("VertexArray.Bind(with buffers)", "VertexArray", lambda o: o["filled_vertex_array"].Bind()),
    ("Texture.Bind", "Texture", lambda o: o["texture"].Bind()),
    ("Texture.Unbind", "Texture", lambda o: o["texture"].Unbind()),
    ("Texture.border_color", "Texture", lambda o: setattr(o["texture"], "border_color", o["texture"].border_color)),
    ("Texture.min_filter", "Texture", lambda o: setattr(o["texture"], "min_filter", rb.TextureFilter.NEAREST)),
    ("Texture.mag_filter", "Texture", lambda o: setattr(o["texture"], "mag_filter", rb.TextureFilter.NEAREST)),
    ("Texture.wrap_mode_u", "Texture", lambda o: setattr(o["texture"], "wrap_mode_u", rb.TextureWrap.CLAMP_TO_EDGE)),
    ("Texture.wrap_mode_v", "Texture", lambda o: setattr(o["texture"], "wrap_mode_v", rb.TextureWrap.CLAMP_TO_EDGE)),
    (
        "ShaderManager cached Program.Bind",
        "Program 'cached'",
        lambda o: o["shader_manager"].GetProgram("cached").Bind(),
    ),
    ("TextureManager cached Texture.Bind", "Texture", lambda o: o["texture_manager"].GetTexture("cached").Bind()),
]

# A live vertex array on the current context given buffers of the other one.
FOREIGN_BUFFERS = [
    (
        "VertexArray.AddVertexBuffer(foreign buffer)",
        "VertexBuffer",
        lambda o: rb.VertexArray().AddVertexBuffer(o["vertex_buffer"]),
    ),
    (
        "VertexArray.SetIndexBuffer(foreign buffer)",
        "IndexBuffer",
        lambda o: rb.VertexArray().SetIndexBuffer(o["index_buffer"]),
    ),
]

# Objects that need a current context to be made at all.
CREATIONS = [
    ("Shader()", lambda: rb.Shader("s", rb.ShaderType.VERTEX, VERTEX_SOURCE)),
    ("Program()", lambda: rb.Program("p", VERTEX_SOURCE, FRAGMENT_SOURCE)),
    ("VertexBuffer()", lambda: rb.VertexBuffer(layout(), rb.BufferUsage.STATIC, np.zeros(4, np.float32))),
    ("IndexBuffer()", lambda: rb.IndexBuffer(rb.BufferUsage.STATIC, np.arange(3, dtype=np.uint32))),
    ("VertexArray()", lambda: rb.VertexArray()),
    ("Texture(TextureData)", lambda: rb.Texture(rb.TextureData(np.zeros((2, 2, 3), np.uint8)))),
    ("ShaderManager.LoadProgram", lambda: rb.ShaderManager().LoadProgram("p", VERTEX_SOURCE, FRAGMENT_SOURCE)),
]

# Reading a GL object's state through its own context's name space.
PROBES = {
    "shader": "glIsShader",
    "program": "glIsProgram",
    "vertex_buffer": "glIsBuffer",
    "index_buffer": "glIsBuffer",
    "vertex_array": "glIsVertexArray",
    "texture": "glIsTexture",
}


def gl_name(obj):
    """The object's GL name (Texture shows it only in its text form)."""
    if hasattr(obj, "opengl_id"):
        return obj.opengl_id
    return int(re.search(r"opengl_id=(\d+)", repr(obj)).group(1))


def gl_names(objects):
    return {key: gl_name(objects[key]) for key in PROBES}


def alive(names):
    """Which of these names the current context still knows."""
    from OpenGL import GL

    return {key: bool(getattr(GL, PROBES[key])(name)) for key, name in names.items()}


def live_gl_names():
    """GL names the renderer's objects still hold, process-wide."""
    import ctypes

    korvane = ctypes.CDLL("libKorvane.so")  # already loaded with the module: found by its soname
    korvane.korvane_live_gl_names.restype = ctypes.c_long
    return korvane.korvane_live_gl_names()


def new_window():
    return rb.Window(32, 32, rb.WindowBackend.TYPE_EGL)


def attempt(use, *args):
    try:
        use(*args)
    except Exception as error:  # noqa: BLE001 - the child reports whatever was raised
        return {"raised": type(error).__name__, "message": str(error)}
    return {"raised": None}


def report(case, **result):
    print(json.dumps({"case": case, **result}), flush=True)


# ------------------------------------------------------------------ child side


def scenario_window_destroyed():
    window = new_window()
    objects = make_objects()
    names = gl_names(objects)
    del window
    gc.collect()
    for case, _, use in USES:
        report(case, **attempt(use, objects))
    for case, create in CREATIONS:
        report(case, **attempt(create))
    report("repr", **attempt(lambda: [repr(o) for o in objects.values()]))
    report("text forms", program=repr(objects["program"]), vertex_array=repr(objects["vertex_array"]))
    report("refused setters change nothing", min_filter=str(objects["texture"].min_filter))

    # A new context hands out the same names again; dropping the old objects
    # must not delete them (the old objects call no GL at all).
    window = new_window()  # noqa: F841 - current until it is dropped below
    fresh = make_objects()
    assert gl_names(fresh) == names, (gl_names(fresh), names)
    for case, _, use in FOREIGN_BUFFERS:
        report(case, **attempt(use, objects))
    objects.clear()
    gc.collect()
    report("new context's objects survive dropping the old ones", alive=alive(gl_names(fresh)))
    report("fresh objects work", **attempt(lambda: [use(fresh) for _, _, use in USES]))
    report("names held while objects live", count=live_gl_names())
    fresh.clear()
    gc.collect()
    report("names held after everything is dropped", count=live_gl_names())


def scenario_other_window_current():
    first = new_window()
    objects = make_objects()
    names = gl_names(objects)
    second = new_window()
    theirs = make_objects()
    for case, _, use in USES + FOREIGN_BUFFERS:
        report(case, **attempt(use, objects))
    first.Begin()
    report("all work after the owner's Begin()", **attempt(lambda: [use(objects) for _, _, use in USES]))

    # Dropped while the other context is current: deleted on their own one,
    # and the current context stays the same, its objects untouched.
    second.Begin()
    objects.clear()
    gc.collect()
    report("current context unchanged after the drop", **attempt(lambda: [use(theirs) for _, _, use in USES]))
    report("other context's objects survive the drop", alive=alive(gl_names(theirs)))
    first.Begin()
    report("dropped objects are deleted on their own context", alive=alive(names))
    theirs.clear()
    gc.collect()
    report("names held after everything is dropped", count=live_gl_names())


def scenario_no_window_yet():
    for case, create in CREATIONS:
        report(case, **attempt(create))
    shaders, textures = rb.ShaderManager(), rb.TextureManager()
    report("ShaderManager.LoadProgram", **attempt(lambda: shaders.LoadProgram("p", VERTEX_SOURCE, FRAGMENT_SOURCE)))
    report("TextureManager.LoadTexture", **attempt(lambda: textures.LoadTexture("t", "tests/data/valid/rgb.png")))
    report("refused loads cache nothing", counts=[len(shaders), len(textures)])


SCENARIOS = {
    "window_destroyed": scenario_window_destroyed,
    "other_window_current": scenario_other_window_current,
    "no_window_yet": scenario_no_window_yet,
}

# ----------------------------------------------------------------- parent side


@pytest.fixture(scope="module")
def results(egl_window):
    """Needs the session window only to know that EGL works here."""
    found = {}
    for scenario in SCENARIOS:
        child = run_python(Path(__file__).resolve(), scenario, env=QUIET)
        lines = [json.loads(line) for line in child.stdout.splitlines() if line.startswith("{")]
        found[scenario] = {line.pop("case"): line for line in lines}
        found[scenario]["<exit>"] = {"returncode": child.returncode, "stderr": child.stderr[-3000:]}
    return found


@pytest.mark.parametrize("scenario", SCENARIOS)
def test_scenario_runs_to_its_end(results, scenario):
    assert results[scenario]["<exit>"]["returncode"] == 0, results[scenario]["<exit>"]["stderr"]


@pytest.mark.parametrize("case, what", [(case, what) for case, what, _ in USES])
def test_use_after_window_destroyed_raises(results, case, what):
    outcome = results["window_destroyed"].get(case)
    assert outcome == {"raised": "RuntimeError", "message": f"{what} {GONE}"}


@pytest.mark.parametrize("case, what", [(case, what) for case, what, _ in USES + FOREIGN_BUFFERS])
def test_use_while_another_window_is_current_raises(results, case, what):
    outcome = results["other_window_current"].get(case)
    assert outcome == {"raised": "RuntimeError", "message": f"{what} {OTHER}"}


@pytest.mark.parametrize("case, what", [(case, what) for case, what, _ in FOREIGN_BUFFERS])
def test_live_vertex_array_refuses_buffers_of_a_destroyed_window(results, case, what):
    outcome = results["window_destroyed"].get(case)
    assert outcome == {"raised": "RuntimeError", "message": f"{what} {GONE}"}


@pytest.mark.parametrize("scenario", ["window_destroyed", "no_window_yet"])
@pytest.mark.parametrize("case", [case for case, _ in CREATIONS])
def test_creation_without_a_current_context_raises(results, scenario, case):
    assert results[scenario].get(case) == {"raised": "RuntimeError", "message": NO_CONTEXT}


@pytest.mark.parametrize("case", ["ShaderManager.LoadProgram", "TextureManager.LoadTexture"])
def test_manager_loads_without_a_context_raise(results, case):
    assert results["no_window_yet"].get(case) == {"raised": "RuntimeError", "message": NO_CONTEXT}


def test_objects_of_a_destroyed_window_still_print(results):
    assert results["window_destroyed"].get("repr") == {"raised": None}
    texts = results["window_destroyed"]["text forms"]
    assert texts["program"].startswith("Program(name=p,") and texts["vertex_array"].startswith("VertexArray(")


def test_refused_uses_change_nothing(results):
    assert results["window_destroyed"]["refused setters change nothing"] == {
        "min_filter": "TextureFilter.LINEAR_MIPMAP_LINEAR"
    }
    assert results["no_window_yet"]["refused loads cache nothing"] == {"counts": [0, 0]}


@pytest.mark.parametrize(
    "scenario, case, expected",
    [
        ("window_destroyed", "new context's objects survive dropping the old ones", True),
        ("other_window_current", "other context's objects survive the drop", True),
        ("other_window_current", "dropped objects are deleted on their own context", False),
    ],
)
def test_destruction_touches_only_the_objects_own_context(results, scenario, case, expected):
    outcome = results[scenario].get(case)
    assert outcome is not None
    assert outcome["alive"] == dict.fromkeys(PROBES, expected)


@pytest.mark.parametrize("scenario", ["window_destroyed", "other_window_current"])
def test_no_gl_name_outlives_its_objects(results, scenario):
    assert results[scenario].get("names held after everything is dropped") == {"count": 0}
    if scenario == "window_destroyed":
        # Shaders, programs (each with two shaders), buffers, arrays, textures.
        assert results[scenario]["names held while objects live"]["count"] >= len(PROBES)


@pytest.mark.parametrize(
    "scenario, case",
    [
        ("window_destroyed", "fresh objects work"),
        ("other_window_current", "all work after the owner's Begin()"),
        ("other_window_current", "current context unchanged after the drop"),
    ],
)
def test_objects_on_the_current_context_work(results, scenario, case):
    assert results[scenario].get(case) == {"raised": None}


if __name__ == "__main__":
    SCENARIOS[sys.argv[1]]()

"""The module's hot paths side by side with moderngl, PyOpenGL and the floors, in one process.

Every figure is a median over interleaved rounds, so that load from other
processes hits the module and its peer alike; ratios compare figures of the
same run. Per-call figures are CPU time of the calling thread (see Case).
The floors come from bench_floor (bench/floor): no-op pybind11 methods of
the same arity, a bare zero-copy view, and the same GL and EGL work called
straight from C.

    make bench
    python bench/run.py --floor build/bench/bench/floor [--quick]
"""

import argparse
import contextlib
import dataclasses
import json
import os
import re
import statistics
import subprocess
import sys
import textwrap
import time
import timeit
import types

os.environ.setdefault("PYOPENGL_PLATFORM", "egl")  # PyOpenGL through EGL/GLVND, on whichever context is current
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")  # no BLAS threads spinning beside the timed thread

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "support"))
from glsl import UNIFORMS_VERTEX, WHITE_FRAGMENT  # noqa: E402  (the tests' shaders)

MIB = 1 << 20

VERTEX_SOURCE = UNIFORMS_VERTEX
FRAGMENT_SOURCE = WHITE_FRAGMENT


# ---------------------------------------------------------------- measuring


@dataclasses.dataclass
class Case:
    """A statement timed per call; `context` (optional) makes its GL context current around a batch.

    Calls that do all their work on the calling thread are timed in that thread's CPU time, which
    leaves out the time the thread waits while other processes run; work handed to the driver's
    threads (clears, uploads) is timed on the wall clock.
    """

    stmt: str
    namespace: dict
    context: object = None
    clock: object = time.thread_time


def wall(stmt, namespace, context=None):
    return Case(stmt, namespace, context, time.perf_counter)


def batch_size(case, target_seconds):
    timer = timeit.Timer(case.stmt, globals=case.namespace, timer=case.clock)
    number = 1
    while True:
        with case.context() if case.context else contextlib.nullcontext():
            seconds = timer.timeit(number)
        if seconds >= target_seconds or number >= 1 << 24:
            return max(1, int(number * target_seconds / max(seconds, 1e-9)))
        number *= 4


def medians(cases, rounds, target_seconds=0.004):
    """Median seconds per call of each case, over `rounds` rounds that each time every case once
    (in turn first and last, so that neither side always follows the other)."""
    return {name: statistics.median(values) for name, values in samples(cases, rounds, target_seconds).items()}


def samples(cases, rounds, target_seconds=0.004):
    """Seconds per call of each case in each round (see medians)."""
    numbers = {name: batch_size(case, target_seconds) for name, case in cases.items()}
    results = {name: [] for name in cases}
    for round_index in range(rounds):
        order = list(cases.items())
        for name, case in order if round_index % 2 == 0 else reversed(order):
            timer = timeit.Timer(case.stmt, globals=case.namespace, timer=case.clock)
            with case.context() if case.context else contextlib.nullcontext():
                results[name].append(timer.timeit(numbers[name]) / numbers[name])
    return results


def subprocess_median(code, runs):
    """Median of the float each fresh interpreter prints last."""
    values = []
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True)
        values.append(float(out.stdout.strip().splitlines()[-1]))
    return statistics.median(values)


# ---------------------------------------------------------------- reporting


@dataclasses.dataclass
class Row:
    path: str
    ours: str
    peer: str
    ratio: float
    goal: str
    met: bool
    note: str = ""


def ns(seconds):
    return f"{seconds * 1e9:,.0f} ns"


def us(seconds):
    return f"{seconds * 1e6:,.1f} µs"


def ms(seconds):
    return f"{seconds * 1e3:,.2f} ms"


def gbps(nbytes, seconds):
    return f"{nbytes / seconds / 1e9:,.2f} GB/s"


def print_table(rows):
    headers = ("path", "module", "peer / floor", "ratio", "goal", "")
    table = [(r.path, r.ours, r.peer, f"{r.ratio:.2f}", r.goal, "met" if r.met else "MISSED") for r in rows]
    widths = [max(len(h), *(len(t[i]) for t in table)) for i, h in enumerate(headers)]
    line = "  ".join(h.ljust(w) for h, w in zip(headers, widths))
    print(line)
    print("-" * len(line))
    for r, t in zip(rows, table):
        print("  ".join(c.ljust(w) for c, w in zip(t, widths)))
        if r.note:
            print(textwrap.indent(r.note, " " * 4))


# ---------------------------------------------------------------- set-up


class Bench:
    def __init__(self, args):
        import bench_floor
        import moderngl
        from OpenGL import GL

        self.args = args
        self.rounds = args.rounds
        self.floor = bench_floor
        self.GL = GL
        # moderngl's context first: our Window then makes its own current; in_moderngl() switches to
        # moderngl's for its batches and back to ours afterwards.
        self.mgl = moderngl.create_standalone_context(backend="egl")
        import renderer_bindings as rb

        self.rb = rb
        self.window = rb.Window(256, 256, rb.WindowBackend.TYPE_EGL)
        self.window.Begin()
        self.ours = bench_floor.current_egl()

    def ours_current(self):
        self.window.Begin()

    def in_moderngl(self):
        """moderngl's context current for a batch; ours again afterwards (moderngl leaves its own current)."""
        bench = self

        class Switch:
            def __enter__(self):
                bench.mgl.__enter__()

            def __exit__(self, *exc):
                bench.mgl.__exit__(*exc)
                bench.floor.make_current(bench.ours)
                return False

        return Switch()


def uniform_rows(bench):
    rb, GL, floor = bench.rb, bench.GL, bench.floor
    program = rb.Program("bench", VERTEX_SOURCE, FRAGMENT_SOURCE)
    with bench.in_moderngl():
        mgl_program = bench.mgl.program(vertex_shader=VERTEX_SOURCE, fragment_shader=FRAGMENT_SOURCE)
    noop = floor.Noop()
    mat4 = np.arange(16, dtype=np.float32).reshape(4, 4)
    vec4 = np.arange(4, dtype=np.float32)
    vec3 = np.arange(3, dtype=np.float32)
    vec2 = np.arange(2, dtype=np.float32)
    location = floor.uniform_location(program.opengl_id, b"u_mat")
    import renderer_draw as rd

    ns_ours = dict(p=program, mat4=mat4, vec4=vec4, vec3=vec3, vec2=vec2, noop=noop, GL=GL, loc=location)
    ns_typed = dict(p=program, mat4=mat4, u=rd.uniforms(program), set_uniform=rd.set_uniform)
    ns_mgl = dict(
        mat4=mat4,
        vec4=vec4,
        vec3=vec3,
        vec2=vec2,
        **{name: mgl_program[name] for name in ("u_mat", "u_vec4", "u_vec3", "u_vec2", "u_int", "u_float")},
    )
    mgl = bench.in_moderngl
    cases = {
        "SetMat4": Case("p.SetMat4('u_mat', mat4)", ns_ours),
        "SetVec4": Case("p.SetVec4('u_vec4', vec4)", ns_ours),
        "SetVec3": Case("p.SetVec3('u_vec3', vec3)", ns_ours),
        "SetVec2": Case("p.SetVec2('u_vec2', vec2)", ns_ours),
        "SetInt": Case("p.SetInt('u_int', 3)", ns_ours),
        "SetFloat": Case("p.SetFloat('u_float', 0.5)", ns_ours),
        "floor name+array": Case("noop.name_array('u_mat', mat4)", ns_ours),
        "floor name+int": Case("noop.name_int('u_int', 3)", ns_ours),
        "floor name+float": Case("noop.name_float('u_float', 0.5)", ns_ours),
        "PyOpenGL glUniformMatrix4fv": Case("GL.glUniformMatrix4fv(loc, 1, GL.GL_FALSE, mat4)", ns_ours),
        "uniforms[] = mat4": Case("u['u_mat'] = mat4", ns_typed),
        "set_uniform mat4": Case("set_uniform(p, 'u_mat', mat4)", ns_typed),
        "mgl mat4": Case("u_mat.write(mat4)", ns_mgl, mgl),
        "mgl prog[] mat4.T": Case("prog['u_mat'].write(mat4.T.tobytes())", dict(prog=mgl_program, mat4=mat4), mgl),
        "mgl vec4": Case("u_vec4.write(vec4)", ns_mgl, mgl),
        "mgl vec3": Case("u_vec3.write(vec3)", ns_mgl, mgl),
        "mgl vec2": Case("u_vec2.write(vec2)", ns_mgl, mgl),
        "mgl int": Case("u_int.value = 3", ns_mgl, mgl),
        "mgl float": Case("u_float.value = 0.5", ns_mgl, mgl),
    }
    program.Bind()  # for PyOpenGL's glUniform*, which writes into the bound program
    t = medians(cases, bench.rounds)
    program_id = program.opengl_id
    driver_1i = floor.program_uniform1i_ns(program_id, floor.uniform_location(program_id, b"u_int"), 200_000) * 1e-9
    driver_1f = floor.program_uniform1f_ns(program_id, floor.uniform_location(program_id, b"u_float"), 200_000) * 1e-9

    rows = []
    ratio = t["SetMat4"] / t["mgl mat4"]
    rows.append(
        Row(
            "Program.SetMat4(name, float32 (4, 4))",
            ns(t["SetMat4"]),
            f"moderngl write {ns(t['mgl mat4'])}",
            ratio,
            "≤ 0.90 × moderngl",
            ratio <= 0.9,
        )
    )
    speedup = t["PyOpenGL glUniformMatrix4fv"] / t["SetMat4"]
    rows.append(
        Row(
            "  … against PyOpenGL glUniformMatrix4fv",
            ns(t["SetMat4"]),
            f"PyOpenGL {ns(t['PyOpenGL glUniformMatrix4fv'])}",
            speedup,
            "≥ 15 × faster",
            speedup >= 15,
            "ratio = PyOpenGL / module",
        )
    )
    for typed, call in (("uniforms[] = mat4", "u[name] = mat4"), ("set_uniform mat4", "set_uniform(p, name, mat4)")):
        ratio = t[typed] / t["SetMat4"]
        rows.append(
            Row(
                f"renderer_draw {call}",
                ns(t[typed]),
                f"SetMat4 {ns(t['SetMat4'])}",
                ratio,
                "≤ 1.20 × SetMat4",
                ratio <= 1.2,
            )
        )
        ratio = t[typed] / t["mgl prog[] mat4.T"]
        rows.append(
            Row(
                "  … against moderngl",
                ns(t[typed]),
                f"prog[name].write(m.T.tobytes()) {ns(t['mgl prog[] mat4.T'])}",
                ratio,
                "≤ 0.80 × moderngl",
                ratio <= 0.8,
            )
        )
    for setter, peer in (("SetVec4", "mgl vec4"), ("SetVec3", "mgl vec3"), ("SetVec2", "mgl vec2")):
        ratio = t[setter] / t[peer]
        rows.append(
            Row(
                f"Program.{setter}(name, float32 array)",
                ns(t[setter]),
                f"moderngl write {ns(t[peer])}",
                ratio,
                "≤ 0.90 × moderngl",
                ratio <= 0.9,
            )
        )
    for setter, peer, floor_case, driver in (
        ("SetInt", "mgl int", "floor name+int", driver_1i),
        ("SetFloat", "mgl float", "floor name+float", driver_1f),
    ):
        ratio = t[setter] / t[peer]
        rows.append(
            Row(
                f"Program.{setter}(name, value)",
                ns(t[setter]),
                f"moderngl .value = {ns(t[peer])}",
                ratio,
                "≤ 0.60 × moderngl",
                ratio <= 0.6,
            )
        )
        bound = t[floor_case] + driver
        ratio = t[setter] / bound
        rows.append(
            Row(
                "  … against the floor + driver",
                ns(t[setter]),
                f"{ns(t[floor_case])} + {ns(driver)} = {ns(bound)}",
                ratio,
                "≤ 1.30 × (floor + driver)",
                ratio <= 1.3,
            )
        )
    bench.ours_current()
    return rows


def trivial_rows(bench):
    rb, floor = bench.rb, bench.floor
    program = rb.Program("trivial", VERTEX_SOURCE, FRAGMENT_SOURCE)
    layout = rb.BufferLayout([["position", rb.ElementType.FLOAT_3, False]])
    buffer = rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros((3, 3), np.float32))
    namespace = dict(p=program, vb=buffer, noop=floor.Noop())
    cases = {
        "Program.Bind()": Case("p.Bind()", namespace),
        "VertexBuffer.Bind()": Case("vb.Bind()", namespace),
        "Program.opengl_id": Case("p.opengl_id", namespace),
        "VertexBuffer.size": Case("vb.size", namespace),
        "floor method": Case("noop.nothing()", namespace),
        "floor property": Case("noop.value", namespace),
        "floor int -> bool": Case("noop.int_to_bool(65)", namespace),
    }
    input_manager = getattr(rb, "InputManager", None)
    if input_manager is not None:
        namespace["im"] = input_manager()
        namespace["key"] = 65  # the floor's argument; a Keys member costs pybind11's __index__ conversion on top
        cases["InputManager.IsKeyDown(key)"] = Case("im.IsKeyDown(key)", namespace)
    t = medians(cases, bench.rounds)
    rows = []
    for name, floor_case in (
        ("Program.Bind()", "floor method"),
        ("VertexBuffer.Bind()", "floor method"),
        ("Program.opengl_id", "floor property"),
        ("VertexBuffer.size", "floor property"),
        ("InputManager.IsKeyDown(key)", "floor int -> bool"),
    ):
        if name not in t:
            rows.append(
                Row(
                    name,
                    "-",
                    ns(t[floor_case]),
                    float("nan"),
                    "≤ 1.20 × floor",
                    False,
                    "not measured: the module has no InputManager yet",
                )
            )
            continue
        ratio = t[name] / t[floor_case]
        rows.append(Row(name, ns(t[name]), f"{floor_case} {ns(t[floor_case])}", ratio, "≤ 1.20 × floor", ratio <= 1.2))
    return rows


def buffer_rows(bench):
    rb, floor = bench.rb, bench.floor
    layout = rb.BufferLayout([["value", rb.ElementType.FLOAT_4, False]])
    rows = []
    for mib in bench.args.buffer_mib:
        data = np.random.default_rng(mib).random(mib * MIB // 4, dtype=np.float32).reshape(-1, 4)
        # The C floor writes into the same buffer, so that where its storage lies favours neither side.
        ours = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, data)
        namespace = dict(
            rb=rb, floor=floor, layout=layout, data=data, vb=ours, c_id=ours.opengl_id, STATIC=rb.BufferUsage.STATIC
        )
        cases = {
            "UpdateData": wall("vb.UpdateData(data)", namespace),
            "C glBufferSubData": wall("floor.buffer_update(c_id, data)", namespace),
            "VertexBuffer()": wall("rb.VertexBuffer(layout, STATIC, data)", namespace),
            "C glBufferData": wall("floor.buffer_create(data)", namespace),
        }
        rounds = max(5, bench.rounds // (1 + mib // 8))
        t = medians(cases, rounds, target_seconds=0.02)
        for name, c_name in (("UpdateData", "C glBufferSubData"), ("VertexBuffer()", "C glBufferData")):
            ratio = t[c_name] / t[name]
            label = "VertexBuffer.UpdateData" if name == "UpdateData" else "VertexBuffer(layout, usage, data)"
            rows.append(
                Row(
                    f"{label}, {mib} MiB float32",
                    gbps(data.nbytes, t[name]),
                    f"C {gbps(data.nbytes, t[c_name])}",
                    ratio,
                    "≥ 0.90 × C (throughput)",
                    ratio >= 0.9,
                )
            )
        del ours
    return rows


def texture_rows(bench):
    rb, floor = bench.rb, bench.floor
    image = np.random.default_rng(7).integers(0, 256, (4096, 4096, 4), dtype=np.uint8)
    small = image[:16, :16].copy()
    big_data = rb.TextureData(image)
    small_data = rb.TextureData(small)
    namespace = dict(
        rb=rb,
        image=image,
        big=big_data,
        small=small_data,
        big_px=floor.Pixels(4096, 4096, 4),
        small_px=floor.Pixels(16, 16, 4),
    )
    cases = {
        "TextureData(image)": wall("rb.TextureData(image)", namespace),
        "image.copy()": wall("image.copy()", namespace),
    }
    t = medians(cases, max(5, bench.rounds // 2), target_seconds=0.05)
    rows = []
    ratio = t["image.copy()"] / t["TextureData(image)"]
    rows.append(
        Row(
            "TextureData(image), 4096 × 4096 × 4 uint8",
            gbps(image.nbytes, t["TextureData(image)"]),
            f"numpy copy {gbps(image.nbytes, t['image.copy()'])}",
            ratio,
            "≥ 0.80 × numpy (throughput)",
            ratio >= 0.8,
        )
    )
    cases = {
        "numpy() 4096": Case("big.numpy()", namespace),
        "numpy() 16": Case("small.numpy()", namespace),
        "view 4096": Case("big_px.view()", namespace),
        "view 16": Case("small_px.view()", namespace),
    }
    t = medians(cases, bench.rounds)
    for size in (4096, 16):
        ratio = t[f"numpy() {size}"] / t[f"view {size}"]
        rows.append(
            Row(
                f"TextureData.numpy(), {size} × {size} × 4",
                ns(t[f"numpy() {size}"]),
                f"pybind11 view {ns(t[f'view {size}'])}",
                ratio,
                "≤ 1.20 × floor",
                ratio <= 1.2,
            )
        )
    return rows


def frame_rows(bench):
    namespace = dict(w=bench.window, floor=bench.floor)
    bench.ours_current()
    # A frame is mostly llvmpipe's threads clearing, and its length drifts with the machine's load:
    # the difference is taken within each round (module and C back to back), then its median.
    t = samples(
        {"ours": wall("w.Begin(); w.End()", namespace), "C": wall("floor.frame(256, 256)", namespace)},
        bench.rounds,
        target_seconds=0.03,
    )
    excess = statistics.median(ours - c for ours, c in zip(t["ours"], t["C"]))
    ours, c = statistics.median(t["ours"]), statistics.median(t["C"])
    cpu = medians(
        {"ours": Case("w.Begin(); w.End()", namespace), "C": Case("floor.frame(256, 256)", namespace)}, bench.rounds
    )
    return [
        Row(
            "Window.Begin() + End(), EGL 256 × 256",
            us(ours),
            f"C {us(c)}",
            ours / c,
            "within 3 µs of C",
            excess <= 3e-6,
            f"difference {us(excess)} (median of the rounds' differences); C is the same frame in one C call; "
            f"calling thread's CPU time: {us(cpu['ours'])} against {us(cpu['C'])}",
        )
    ]


def window_rows(bench):
    rb, floor = bench.rb, bench.floor
    runs = bench.args.process_runs
    floor_dir = os.path.dirname(floor.__file__)
    first_ours = subprocess_median(
        "import time, renderer_bindings as rb\n"
        "start = time.perf_counter()\n"
        "window = rb.Window(256, 256, rb.WindowBackend.TYPE_EGL)\n"
        "print(time.perf_counter() - start)",
        runs,
    )
    # The module's import has loaded libraries (GLFW's X11 ones among them) that Mesa's EGL also
    # uses; the C floor's process imports it too, so that both time the context and nothing else.
    first_c = subprocess_median(
        f"import sys; sys.path.insert(0, {floor_dir!r})\n"
        "import renderer_bindings, bench_floor\n"
        "print(bench_floor.egl_context_seconds(256, 256))",
        runs,
    )

    further_ours, further_c = [], []
    for _ in range(max(7, bench.rounds)):
        start = time.perf_counter()
        window = rb.Window(256, 256, rb.WindowBackend.TYPE_EGL)
        further_ours.append(time.perf_counter() - start)
        del window
        bench.ours_current()
        further_c.append(floor.egl_context_seconds(256, 256))
    further_ours, further_c = statistics.median(further_ours), statistics.median(further_c)
    bench.ours_current()
    return [
        Row(
            "first Window(256, 256, TYPE_EGL) in a process",
            ms(first_ours),
            f"C {ms(first_c)}",
            first_ours / first_c,
            "≤ 1.20 × C",
            first_ours / first_c <= 1.2,
        ),
        Row(
            "each further Window(256, 256, TYPE_EGL)",
            ms(further_ours),
            f"C {ms(further_c)}",
            further_ours / further_c,
            "≤ 1.20 × C",
            further_ours / further_c <= 1.2,
        ),
    ]


IMPORT_LINE = re.compile(r"import time:\s+(\d+)\s+\|\s+(\d+)\s+\|(\s*)(\S+)")


def import_microseconds(module):
    """Cumulative import time of `module` (µs), less NumPy's own import if it happens inside."""
    out = subprocess.run(
        [sys.executable, "-X", "importtime", "-c", f"import {module}"], check=True, capture_output=True, text=True
    )
    cumulative = {}
    for match in IMPORT_LINE.finditer(out.stderr):
        if len(match.group(3)) <= 1:  # top-level imports only
            cumulative[match.group(4)] = int(match.group(2))
    total = cumulative[module]
    numpy_inside = [
        int(m.group(2)) for m in IMPORT_LINE.finditer(out.stderr) if m.group(4) == "numpy" and len(m.group(3)) > 1
    ]
    return total - sum(numpy_inside)


def import_rows(bench):
    ours, theirs = [], []
    for _ in range(bench.args.process_runs):
        ours.append(import_microseconds("renderer_bindings"))
        theirs.append(import_microseconds("moderngl"))
    ours, theirs = statistics.median(ours) * 1e-6, statistics.median(theirs) * 1e-6
    return [
        Row(
            "import renderer_bindings (with zentrova)",
            ms(ours),
            f"import moderngl {ms(theirs)}",
            ours / theirs,
            "≤ 0.50 × moderngl",
            ours / theirs <= 0.5,
        )
    ]


DRAW_VERTEX = """#version 330 core
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_mvp * vec4(a_position, 1.0); }
"""
DRAW_FRAGMENT = """#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 color;
void main() { color = texture(u_texture, v_uv); }
"""
# A small quad (two triangles, six indices): per-object cost is the calls, not the rasteriser.
QUAD_VERTICES = np.array([[-1, -1, 0, 0, 0], [1, -1, 0, 1, 0], [1, 1, 0, 1, 1], [-1, 1, 0, 0, 1]], np.float32)
QUAD_INDICES = np.array([0, 1, 2, 0, 2, 3], np.uint32)
OBJECTS = 1000


def draw_scene(bench):
    """A textured quad program, its vertex array, two textures, a 256 × 256 target and OBJECTS placements."""
    import renderer_draw as rd

    rb = bench.rb
    bench.ours_current()
    program = rb.Program("draw", DRAW_VERTEX, DRAW_FRAGMENT)
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False], ["a_uv", rb.ElementType.FLOAT_2, False]])
    vao = rb.VertexArray()
    vao.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, QUAD_VERTICES * [0.01, 0.01, 1, 1, 1]))
    vao.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, QUAD_INDICES))
    rd.link_attributes(vao, program)
    image = np.random.default_rng(3).integers(0, 256, (2, 16, 16, 4), dtype=np.uint8)
    textures = [rb.Texture(rb.TextureData(pixels)) for pixels in image]
    rng = np.random.default_rng(5)
    matrices = [np.identity(4, np.float32) for _ in range(OBJECTS)]
    for m in matrices:
        m[:3, 3] = rng.uniform(-0.9, 0.9, 3)
    return types.SimpleNamespace(
        program=program, vao=vao, image=image, textures=textures, target=rd.RenderTarget(256, 256), matrices=matrices
    )


def frame_cases(bench):
    """One frame of OBJECTS textured quads through ours, PyOpenGL and moderngl, each ending with glFinish."""
    import renderer_draw as rd

    GL, floor = bench.GL, bench.floor
    scene = draw_scene(bench)
    program, vao, target = scene.program, scene.vao, scene.target
    objects = [(m, scene.textures[i % 2]) for i, m in enumerate(scene.matrices)]

    with bench.in_moderngl():
        ctx = bench.mgl
        mgl_program = ctx.program(vertex_shader=DRAW_VERTEX, fragment_shader=DRAW_FRAGMENT)
        mgl_vbo = ctx.buffer((QUAD_VERTICES * [0.01, 0.01, 1, 1, 1]).astype(np.float32).tobytes())
        mgl_ibo = ctx.buffer(QUAD_INDICES.tobytes())
        mgl_vao = ctx.vertex_array(mgl_program, [(mgl_vbo, "3f 2f", "a_position", "a_uv")], mgl_ibo)
        mgl_textures = [ctx.texture((16, 16), 4, pixels.tobytes()) for pixels in scene.image]
        mgl_fbo = ctx.simple_framebuffer((256, 256))
    mgl_objects = [(m, mgl_textures[i % 2]) for i, m in enumerate(scene.matrices)]
    mgl_mvp = mgl_program["u_mvp"]

    def frame_ours():
        with target:
            program.Bind()
            program.SetInt("u_texture", 0)
            for matrix, texture in objects:
                program.SetMat4("u_mvp", matrix)
                rd.bind_texture(texture, 0)
                rd.draw(vao)
        floor.finish()

    texture_ids = [rd.texture_id(texture) for texture in scene.textures]
    gl_objects = [(m, texture_ids[i % 2]) for i, m in enumerate(scene.matrices)]
    vao_id = vao.opengl_id

    def frame_pyopengl():
        with target:
            program.Bind()
            program.SetInt("u_texture", 0)
            for matrix, texture_id in gl_objects:
                program.SetMat4("u_mvp", matrix)
                GL.glActiveTexture(GL.GL_TEXTURE0)
                GL.glBindTexture(GL.GL_TEXTURE_2D, texture_id)
                GL.glBindVertexArray(vao_id)
                GL.glDrawElements(GL.GL_TRIANGLES, 6, GL.GL_UNSIGNED_INT, None)
        floor.finish()

    def frame_mgl():
        mgl_fbo.use()
        mgl_fbo.clear()
        for matrix, texture in mgl_objects:
            mgl_mvp.write(matrix)
            texture.use(0)
            mgl_vao.render()
        ctx.finish()

    return {
        "ours": wall("frame_ours()", dict(frame_ours=frame_ours)),
        "PyOpenGL": wall("frame_pyopengl()", dict(frame_pyopengl=frame_pyopengl)),
        "moderngl": wall("frame_mgl()", dict(frame_mgl=frame_mgl), bench.in_moderngl),
    }


def draw_rows(bench):
    """rd.draw per call and read_into of a 1024 × 1024 target."""
    import renderer_draw as rd

    GL, floor = bench.GL, bench.floor
    scene = draw_scene(bench)
    program, vao, target, textures, matrices = scene.program, scene.vao, scene.target, scene.textures, scene.matrices
    vao_id = vao.opengl_id
    # The same quad as a vertex array whose inputs are linked by name (it follows the bound program), and as
    # one of fixed locations (AddVertexBuffer alone, the draw path before arrays followed programs).
    vertices = (QUAD_VERTICES * [0.01, 0.01, 1, 1, 1]).astype(np.float32)
    following = rd.vertex_array(program, [(vertices, "3f 2f", "a_position", "a_uv")], index_buffer=QUAD_INDICES)
    fixed = bench.rb.VertexArray()
    layout = bench.rb.BufferLayout(
        [["a_position", bench.rb.ElementType.FLOAT_3, False], ["a_uv", bench.rb.ElementType.FLOAT_2, False]]
    )
    fixed.AddVertexBuffer(bench.rb.VertexBuffer(layout, bench.rb.BufferUsage.STATIC, vertices))
    fixed.SetIndexBuffer(bench.rb.IndexBuffer(bench.rb.BufferUsage.STATIC, QUAD_INDICES))

    # Per-call draw: a bound program and texture, the draws queued on the target (flushed by the driver).
    target.Begin()
    program.Bind()
    program.SetMat4("u_mvp", matrices[0])
    rd.bind_texture(textures[0], 0)
    noop = floor.Noop()
    namespace = dict(
        rd=rd,
        vao=vao,
        following=following,
        fixed=fixed,
        noop=noop,
        GL=GL,
        vao_id=vao_id,
        TRIANGLES=GL.GL_TRIANGLES,
        UINT=GL.GL_UNSIGNED_INT,
    )
    # The first draw with this state compiles llvmpipe's shader variant (milliseconds): not per call.
    for _ in range(100):
        rd.draw(vao)
        rd.draw(following)
        rd.draw(fixed)
    floor.finish()
    t = medians(
        {
            "rd.draw": Case("rd.draw(vao)", namespace),
            "following": Case("rd.draw(following)", namespace),
            "fixed": Case("rd.draw(fixed)", namespace),
            "floor take": Case("noop.take(vao)", namespace),
            "PyOpenGL draw": Case(
                "GL.glBindVertexArray(vao_id); GL.glDrawElements(TRIANGLES, 6, UINT, None)", namespace
            ),
        },
        bench.rounds,
    )
    driver = floor.draw_elements_ns(vao_id, 6, 100_000) * 1e-9
    floor.finish()
    target.End()

    rows = []
    bound = t["floor take"] + driver
    ratio = t["rd.draw"] / bound
    rows.append(
        Row(
            "rd.draw(vertex_array), 6 indices",
            ns(t["rd.draw"]),
            f"{ns(t['floor take'])} + {ns(driver)} = {ns(bound)}",
            ratio,
            "≤ 1.20 × (floor + driver)",
            ratio <= 1.2,
            "floor: a no-op pybind11 method of one argument; driver: glBindVertexArray + glDrawElements from C",
        )
    )
    ratio = t["rd.draw"] / t["PyOpenGL draw"]
    rows.append(
        Row(
            "  … against PyOpenGL glBindVertexArray + glDrawElements",
            ns(t["rd.draw"]),
            f"PyOpenGL {ns(t['PyOpenGL draw'])}",
            ratio,
            "≤ 0.30 × PyOpenGL",
            ratio <= 0.3,
        )
    )
    ratio = t["following"] / t["fixed"]
    rows.append(
        Row(
            "  rd.draw of a vertex array that follows the bound program",
            ns(t["following"]),
            f"fixed locations {ns(t['fixed'])}",
            ratio,
            "≤ 1.10 × rd.draw of fixed locations",
            ratio <= 1.1,
            "rd.vertex_array(program, [(vertices, '3f 2f', ...)]) against AddVertexBuffer alone; same quad, program",
        )
    )

    # read_into against glReadPixels of the same framebuffer from C, both through one Python call, for
    # each order of rows in memory: top to bottom (into a C-contiguous array; C asks the driver to reverse
    # the rows with GL_MESA_pack_invert, as we do) and bottom to top, GL's own order (into a row-reversed
    # view, which shows the rows top to bottom; C reads plainly).
    big = rd.RenderTarget(1024, 1024)
    with big:
        program.Bind()
        rd.draw(vao)
    # Each pair writes into the same array, so that where its pages happen to lie favours neither side.
    out, gl_order = np.empty((1024, 1024, 4), np.uint8), np.empty((1024, 1024, 4), np.uint8)
    floor.read_pixels(big.opengl_id, 1024, 1024, out, True)
    floor.read_pixels(big.opengl_id, 1024, 1024, gl_order)
    expected_out, expected_gl_order = out.copy(), gl_order.copy()
    np.testing.assert_array_equal(expected_out[::-1], expected_gl_order)
    namespace = dict(big=big, out=out, gl_order=gl_order, gl_view=gl_order[::-1], floor=floor, fbo=big.opengl_id)
    t = medians(
        {
            "read_into": wall("big.read_into(out)", namespace),
            "C glReadPixels": wall("floor.read_pixels(fbo, 1024, 1024, out, True)", namespace),
            "read_into view": wall("big.read_into(gl_view)", namespace),
            "C glReadPixels GL order": wall("floor.read_pixels(fbo, 1024, 1024, gl_order)", namespace),
        },
        max(5, bench.rounds // 2),
        target_seconds=0.02,
    )
    out[...] = 0
    gl_order[...] = 0
    big.read_into(out)
    big.read_into(gl_order[::-1])
    np.testing.assert_array_equal(out, expected_out)
    np.testing.assert_array_equal(gl_order, expected_gl_order)
    import tracemalloc

    big.read_into(out)
    tracemalloc.start()
    before = tracemalloc.get_traced_memory()[0]
    for _ in range(100):
        big.read_into(out)
    allocated = (tracemalloc.get_traced_memory()[0] - before) / 100
    tracemalloc.stop()
    ratio = t["C glReadPixels"] / t["read_into"]
    rows.append(
        Row(
            "RenderTarget.read_into, 1024 × 1024 rgba8",
            gbps(out.nbytes, t["read_into"]),
            f"C {gbps(out.nbytes, t['C glReadPixels'])}",
            ratio,
            "≥ 0.90 × C (throughput)",
            ratio >= 0.9,
            f"{allocated:.0f} bytes allocated per call (tracemalloc; goal 0); rows top to bottom in memory, "
            "C through GL_MESA_pack_invert",
        )
    )
    ratio = t["C glReadPixels GL order"] / t["read_into view"]
    rows.append(
        Row(
            "  … into a row-reversed view (out[::-1]): GL's order in memory",
            gbps(out.nbytes, t["read_into view"]),
            f"C {gbps(out.nbytes, t['C glReadPixels GL order'])}",
            ratio,
            "≥ 0.90 × C (throughput)",
            ratio >= 0.9,
            "rows bottom to top in memory, top to bottom through the view; C reads plainly",
        )
    )
    rows.append(Row("  … bytes allocated per read_into", f"{allocated:.0f} B", "0 B", allocated, "= 0", allocated == 0))

    bench.ours_current()
    return rows


# Where a process places its two contexts' memory and driver threads, and what the measurements before
# left behind, moved one side's frame by up to a fifth against the other's (ratios 0.83-1.12 in one
# process after the other rows): the ratio is taken in fresh processes, one frame comparison each, and
# the median kept.
FRAME_PROCESSES = 5
# llvmpipe allocates a frame's binned state on the heap and frees it at the flush; whether glibc then
# hands the heap's top back to the kernel (and the next frame faults it in again) depends on what the
# process allocated before (glibc raises the threshold after freeing a large mapping), and made one
# frame of either side three times slower in some processes. The frame processes run with the
# threshold raised for both sides, so that the allocator's history does not decide the figure.
FRAME_TUNABLES = "glibc.malloc.trim_threshold=268435456"


def objects_frame_times(bench):
    """Median seconds per frame of each case in this process (interleaved rounds)."""
    return medians(frame_cases(bench), max(5, bench.rounds // 2), target_seconds=0.05)


def objects_frame_rows(bench):
    """A frame of 1,000 textured objects, each process's medians from a fresh interpreter."""
    command = [sys.executable, os.path.abspath(__file__), "--objects-frame-times", "--rounds", str(bench.rounds)]
    if bench.args.floor:
        command += ["--floor", bench.args.floor]
    tunables = ":".join(filter(None, [os.environ.get("GLIBC_TUNABLES"), FRAME_TUNABLES]))
    env = dict(os.environ, GLIBC_TUNABLES=tunables)
    runs = []
    for _ in range(FRAME_PROCESSES):
        out = subprocess.run(command, check=True, capture_output=True, text=True, env=env)
        runs.append(json.loads(out.stdout.strip().splitlines()[-1]))
    t = {name: statistics.median(run[name] for run in runs) for name in runs[0]}
    to_moderngl = [run["ours"] / run["moderngl"] for run in runs]
    to_pyopengl = [run["ours"] / run["PyOpenGL"] for run in runs]
    ratio = statistics.median(to_moderngl)
    rows = [
        Row(
            f"frame of {OBJECTS:,} objects (SetMat4, bind_texture, draw)",
            ms(t["ours"]),
            f"moderngl {ms(t['moderngl'])}",
            ratio,
            "≤ 0.90 × moderngl",
            ratio <= 0.9,
            "moderngl: uniform.write, texture.use, vao.render; each frame ends with glFinish; median of "
            f"{FRAME_PROCESSES} processes' ratios\n({', '.join(f'{r:.2f}' for r in to_moderngl)})",
        )
    ]
    ratio = statistics.median(to_pyopengl)
    rows.append(
        Row(
            "  … against the same loop with PyOpenGL draw calls",
            ms(t["ours"]),
            f"PyOpenGL {ms(t['PyOpenGL'])}",
            ratio,
            "≤ 0.70 × PyOpenGL",
            ratio <= 0.7,
        )
    )
    return rows


SECTIONS = {
    "uniforms": uniform_rows,
    "trivial": trivial_rows,
    "buffers": buffer_rows,
    "textures": texture_rows,
    "frame": frame_rows,
    "window": window_rows,
    "import": import_rows,
    "draw": draw_rows,
    "objects": objects_frame_rows,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--floor", help="folder holding the bench_floor module")
    parser.add_argument("--rounds", type=int, default=31, help="interleaved rounds per per-call figure")
    parser.add_argument("--process-runs", type=int, default=11, help="fresh interpreters per start-up figure")
    parser.add_argument("--buffer-mib", type=int, nargs="+", default=[1, 16, 128])
    parser.add_argument("--quick", action="store_true", help="fewer rounds, for a first look")
    parser.add_argument("--only", nargs="+", choices=sorted(SECTIONS), help="run only these sections")
    parser.add_argument("--objects-frame-times", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.process_runs = 7, 3
    if args.floor:
        sys.path.insert(0, os.path.abspath(args.floor))

    bench = Bench(args)
    if args.objects_frame_times:
        print(json.dumps(objects_frame_times(bench)))
        return
    import moderngl
    import OpenGL
    from OpenGL import acceleratesupport

    print(
        f"Python {sys.version.split()[0]}, NumPy {np.__version__}, moderngl {moderngl.__version__}, "
        f"PyOpenGL {OpenGL.__version__} (accelerate {'on' if acceleratesupport.ACCELERATE_AVAILABLE else 'OFF'}, "
        f"error checking {'on' if OpenGL.ERROR_CHECKING else 'off'})"
    )
    with bench.in_moderngl():
        info = bench.mgl.info
    print(
        f"GL: {info['GL_RENDERER']}, {info['GL_VERSION']}; load average "
        f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; medians of {args.rounds} interleaved rounds\n"
    )
    rows = []
    for name, section in SECTIONS.items():
        if not args.only or name in args.only:
            rows += section(bench)
    print_table(rows)
    missed = sum(not r.met for r in rows)
    print(f"\n{len(rows) - missed} of {len(rows)} goals met")


if __name__ == "__main__":
    main()

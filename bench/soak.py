"""Soak run: create, use and drop windows, programs, buffers, textures and managers
in a loop for a bounded time, and check that resident memory and the number of
live GL objects stay flat.

    make install && .venv/bin/python bench/soak.py [--seconds 600] [--warmup 60] [--every 60]

Live GL objects are counted twice: on the long-lived window's context by
probing glIsBuffer, glIsTexture, glIsProgram, glIsShader and glIsVertexArray
over every name handed out so far (names GL never deleted), and by the
renderer's own count of GLName owners in the process (objects never freed).
Every few iterations a second headless window is made, used, and dropped,
half the time before its objects (so they outlive their context) and half the
time after them. The run exits 1 when resident memory or the live GL object
count at the end is more than 5% above its value after the warm-up.

The mix also covers contexts used together: a GLFW window (when a display is
set) rendered beside the headless one every iteration, a worker thread that
drops buffers made on the render thread (their names are queued on the
context and deleted by the next Begin()), and windows of both back-ends
closed while their own handlers refer to them (collected as cycles).
"""

import argparse
import ctypes
import gc
import os
import queue
import re
import sys
import threading
import time
from pathlib import Path

os.environ.setdefault("RENDERER_LOG_LEVEL", "warn")

import numpy as np  # noqa: E402

import renderer_bindings as rb  # noqa: E402

# GLVND's dispatch library: its entry points reach whichever context is current.
GL = ctypes.CDLL("libOpenGL.so.0")
# Already loaded with the module; found again by its soname.
KORVANE = ctypes.CDLL("libKorvane.so")
KORVANE.korvane_live_gl_names.restype = ctypes.c_long

VERTEX_SOURCE = """#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = uv; gl_Position = u_mvp * vec4(position, 1.0); }
"""
FRAGMENT_SOURCE = """#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec4 u_tint;
out vec4 color;
void main() { color = texture(u_texture, v_uv) * u_tint; }
"""
IMAGE = Path(__file__).resolve().parent.parent / "tests" / "data" / "valid" / "rgba.png"
TOLERANCE = 0.05
PROBES = (
    ("buffers", "glIsBuffer"),
    ("textures", "glIsTexture"),
    ("programs", "glIsProgram"),
    ("shaders", "glIsShader"),
    ("vertex arrays", "glIsVertexArray"),
)


def resident_kib():
    return int(re.search(r"VmRSS:\s+(\d+)", Path("/proc/self/status").read_text()).group(1))


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


class NameRange:
    """The highest GL name seen on the long-lived context, so probes cover every name handed out."""

    def __init__(self):
        self.highest = 64

    def note(self, *objects):
        for obj in objects:
            name = obj.opengl_id if hasattr(obj, "opengl_id") else int(re.search(r"opengl_id=(\d+)", repr(obj))[1])
            self.highest = max(self.highest, name)


def live_gl_objects(window, names):
    window.Begin()
    counts = {}
    for label, probe in PROBES:
        check = getattr(GL, probe)
        check.restype = ctypes.c_ubyte
        check.argtypes = [ctypes.c_uint]
        counts[label] = sum(1 for name in range(1, names.highest + 64) if check(name))
    return counts


class KeptScene:
    """Objects a long-running renderer keeps for its whole life, used every frame."""

    def __init__(self, names):
        layout = rb.BufferLayout([["position", rb.ElementType.FLOAT_3, False]])
        self.program = rb.Program("kept", VERTEX_SOURCE, FRAGMENT_SOURCE)
        self.buffer = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, np.zeros(96, np.float32))
        self.array = rb.VertexArray()
        self.array.AddVertexBuffer(self.buffer)
        self.texture = rb.Texture(str(IMAGE))
        names.note(self.program, self.buffer, self.array, self.texture)

    def use(self, rng):
        self.buffer.UpdateData(rng.random(96, dtype=np.float32))
        self.array.Bind()
        self.program.Bind()
        self.program.SetVec4("u_tint", rng.random(4, dtype=np.float32))
        self.texture.Bind()
        self.program.Unbind()
        self.array.Unbind()


def draw_scene(window, names, rng):
    """One frame's worth of everything: each object made, used and dropped."""
    layout = rb.BufferLayout([["position", rb.ElementType.FLOAT_3, False], ["uv", rb.ElementType.FLOAT_2, False]])
    vertices = rng.random((256, 5), dtype=np.float32)
    vertex_buffer = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, vertices)
    vertex_buffer.UpdateData(vertices[::2])
    vertex_buffer.Resize(8192)
    index_buffer = rb.IndexBuffer(rb.BufferUsage.STATIC, np.arange(256, dtype=np.uint32))
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(vertex_buffer)
    vertex_array.SetIndexBuffer(index_buffer)
    vertex_array.Bind()

    shaders = rb.ShaderManager()
    program = shaders.LoadProgram("scene", VERTEX_SOURCE, FRAGMENT_SOURCE)
    shaders.CacheProgram(rb.Program("spare", VERTEX_SOURCE, FRAGMENT_SOURCE))
    shaders.LoadProgram("scene", VERTEX_SOURCE, FRAGMENT_SOURCE)  # replaces the first one
    program.Bind()
    program.SetMat4("u_mvp", np.eye(4, dtype=np.float32))
    program.SetVec4("u_tint", np.ones(4, dtype=np.float32))
    program.SetInt("u_texture", 0)
    shaders.DeleteProgram("spare")

    textures = rb.TextureManager()
    from_file = textures.LoadTexture("file", str(IMAGE))
    data = rb.TextureData(rng.integers(0, 256, (32, 48, 4), dtype=np.uint8))
    view = data.numpy()
    view[0, 0] = 255
    from_array = rb.Texture(data)
    from_array.min_filter = rb.TextureFilter.NEAREST
    from_array.wrap_mode_u = rb.TextureWrap.CLAMP_TO_EDGE
    textures.CacheTexture("array", from_array)
    from_file.Bind()
    textures.DeleteTexture("file")
    if hasattr(rb, "InputManager"):
        rb.InputManager()

    names.note(vertex_buffer, index_buffer, vertex_array, program, from_file, from_array)
    vertex_array.Unbind()
    program.Unbind()
    from_file.Unbind()
    window.End()


def second_window_round(rng, objects_outlive_window):
    window = rb.Window(64, 48, rb.WindowBackend.TYPE_EGL)
    program = rb.Program("other", VERTEX_SOURCE, FRAGMENT_SOURCE)
    texture = rb.Texture(rb.TextureData(rng.integers(0, 256, (16, 16, 3), dtype=np.uint8)))
    buffer = rb.VertexBuffer(rb.BufferLayout(), rb.BufferUsage.STATIC, np.zeros(64, np.float32))
    window.Begin()
    program.Bind()
    texture.Bind()
    window.End()
    if objects_outlive_window:
        del window
        gc.collect()
        try:
            program.Bind()
        except RuntimeError:
            pass
        else:
            raise AssertionError("a program outlived its window and still bound")
    del program, texture, buffer
    gc.collect()


def has_display():
    return bool(os.environ.get("DISPLAY"))


def open_window(backend, width=64, height=48):
    config = rb.WindowConfig()
    config.backend, config.width, config.height, config.title = backend, width, height, "soak"
    return rb.Window(config)


class DroppingWorker:
    """Drops, on its own thread, the objects handed to it (with a collection now and then)."""

    def __init__(self):
        self.inbox = queue.Queue()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        dropped = 0
        while True:
            item = self.inbox.get()
            if item is None:
                return
            del item
            dropped += 1
            if dropped % 16 == 0:
                gc.collect()

    def hand_over(self, objects):
        self.inbox.put(objects)

    def stop(self):
        self.inbox.put(None)
        self.thread.join()


def cycle_window_round(backend):
    """A window whose handler refers to it, with objects of its own, closed by dropping it."""
    window = open_window(backend)
    objects = [rb.VertexBuffer(rb.BufferLayout(), rb.BufferUsage.STATIC, np.zeros(256, np.float32)) for _ in range(3)]

    # The handler refers to the window: the cycle the collector must find once the names are deleted.
    def close_on_escape(key, action, mods):
        if key == rb.Keys.KEY_ESCAPE:
            window.RequestClose()  # noqa: F821 (deleted below on purpose)
            objects.clear()  # noqa: F821

    window.RegisterKeyboardCallback(close_on_escape)
    window.Begin()
    window.End()
    del window, objects, close_on_escape
    gc.collect()


def sample(window, names, started, iterations):
    gc.collect()
    counts = live_gl_objects(window, names)
    return {
        "t": time.monotonic() - started,
        "iterations": iterations,
        "rss_kib": resident_kib(),
        "fds": open_descriptors(),
        "gl": counts,
        "gl_total": sum(counts.values()),
        "owners": KORVANE.korvane_live_gl_names(),
    }


def show(label, point):
    gl = ", ".join(f"{k} {v}" for k, v in point["gl"].items())
    print(
        f"{label:>9} t={point['t']:7.1f}s iterations={point['iterations']:7d} rss={point['rss_kib'] / 1024:8.1f} MiB "
        f"fds={point['fds']:3d} GLName owners={point['owners']} live GL objects={point['gl_total']} ({gl})",
        flush=True,
    )


def growth(start, end):
    return (end - start) / start if start else float(end > start)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=600.0, help="length of the measured run after warm-up")
    parser.add_argument("--warmup", type=float, default=60.0, help="seconds before the reference sample")
    parser.add_argument("--every", type=float, default=60.0, help="seconds between samples")
    parser.add_argument("--window-every", type=int, default=25, help="iterations between second-window rounds")
    args = parser.parse_args()

    rng = np.random.default_rng(7)
    preview = open_window(rb.WindowBackend.TYPE_GLFW) if has_display() else None
    window = rb.Window(128, 96, rb.WindowBackend.TYPE_EGL)  # made last: the kept objects belong to it
    backends = [rb.WindowBackend.TYPE_EGL] + ([rb.WindowBackend.TYPE_GLFW] if preview else [])
    worker = DroppingWorker()
    names = NameRange()
    kept = KeptScene(names)
    started = time.monotonic()
    iterations = 0
    windows = 0

    def step():
        nonlocal iterations, windows
        window.Begin()
        kept.use(rng)
        worker.hand_over(
            [rb.VertexBuffer(rb.BufferLayout(), rb.BufferUsage.DYNAMIC, np.zeros(1024, np.float32)) for _ in range(4)]
        )
        draw_scene(window, names, rng)
        if preview is not None:
            preview.Begin()
            preview.End()
        iterations += 1
        if iterations % args.window_every == 0:
            second_window_round(rng, objects_outlive_window=windows % 2 == 0)
            cycle_window_round(backends[windows % len(backends)])
            windows += 1

    show("start", sample(window, names, started, 0))
    while time.monotonic() - started < args.warmup:
        step()
    reference = sample(window, names, started, iterations)
    show("warm", reference)
    next_sample = time.monotonic() + args.every
    end_at = time.monotonic() + args.seconds
    while time.monotonic() < end_at:
        step()
        if time.monotonic() >= next_sample:
            show("sample", sample(window, names, started, iterations))
            next_sample += args.every
    worker.stop()
    final = sample(window, names, started, iterations)
    show("end", final)

    rss_growth = growth(reference["rss_kib"], final["rss_kib"])
    gl_growth = growth(reference["gl_total"], final["gl_total"])
    owner_growth = growth(reference["owners"], final["owners"])
    print(
        f"iterations {iterations} ({iterations / (final['t'] or 1):.1f}/s), second windows {windows} "
        f"(closed with handler cycles on {', '.join(str(b) for b in backends)}), "
        f"GL names probed up to {names.highest + 63}"
    )
    print(
        f"resident memory: {reference['rss_kib'] / 1024:.1f} MiB after warm-up, {final['rss_kib'] / 1024:.1f} MiB "
        f"at the end ({rss_growth:+.2%})"
    )
    print(f"live GL objects: {reference['gl_total']} after warm-up, {final['gl_total']} at the end ({gl_growth:+.2%})")
    print(f"GLName owners: {reference['owners']} after warm-up, {final['owners']} at the end ({owner_growth:+.2%})")
    print(f"open descriptors: {reference['fds']} after warm-up, {final['fds']} at the end")
    flat = (
        rss_growth <= TOLERANCE
        and gl_growth <= TOLERANCE
        and owner_growth <= TOLERANCE
        and final["fds"] <= reference["fds"]
    )
    print("FLAT" if flat else "GROWING", f"(tolerance {TOLERANCE:.0%})")
    return 0 if flat else 1


if __name__ == "__main__":
    sys.exit(main())

"""API fuzz harness: every public callable and property of renderer_bindings, zentrova and renderer_draw, called on
live objects with generated arguments (wrong types, huge and negative integers, NaN and infinity,
empty, huge, strided, Fortran-ordered, read-only, unaligned and zero-size arrays, None, bytes that are
not UTF-8, strings with NUL, hostile objects, hostile paths: FIFOs, directories, sockets, devices, huge sparse
files, path-like objects, undecodable names). Between them it takes vertex buffers past 2 GiB and leaves
GL state as another library might (pixel buffers bound, pixel-store settings, row inversion, scissor,
write masks, rasterizer discard), under an address-space cap so that the largest sizes fail with
MemoryError rather than fill the machine. Each call must return or raise an ordinary Python exception;
SystemError (a C-API misuse) also counts as a finding.

Run it in a child process, so a native crash shows as the child's death and the call it was making:

    .venv/bin/python tests/support/api_fuzz.py --examples 400 --seed 20240601 --log calls.log

Before each call the harness writes the call to the log (unbuffered), so after a crash the log's last
line names it. The last line on standard output is a JSON summary.
"""

import argparse
import atexit
import faulthandler
import gc
import itertools
import json
import os
import random
import shutil
import signal
import socket
import sys
import tempfile
import threading
import time
from pathlib import Path

os.environ.setdefault("RENDERER_LOG_LEVEL", "off")

import numpy as np  # noqa: E402
from hypothesis import HealthCheck, Phase, given, settings  # noqa: E402
from hypothesis import seed as fixed_seed  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

import renderer_bindings as rb  # noqa: E402
import renderer_draw as rd  # noqa: E402
import zentrova  # noqa: E402
from glsl import UNIFORMS_VERTEX, WHITE_FRAGMENT  # noqa: E402

DATA = Path(__file__).resolve().parent.parent / "data"
VERTEX_SOURCE = UNIFORMS_VERTEX
FRAGMENT_SOURCE = WHITE_FRAGMENT
MODULES = (rb, zentrova, rd)
# save_image writes files: the pool's paths name the test data itself. release(window) would end the pool's
# windows, which every later call needs (the objects' own release() methods are fuzzed). Both are tested on
# their own.
NOT_FUZZED = {"renderer_draw.save_image", "renderer_draw.release"}
# Names in the class dicts that are data, not API.
NOT_CALLED = {"__doc__", "__module__", "__entries", "__dict__", "__weakref__", "__hash__"}


# --------------------------------------------------------------------------- hostile objects


class Index:
    """An integer-like object whose __index__ says what it is told to."""

    def __init__(self, payload):
        self._payload = payload

    def __index__(self):
        if isinstance(self._payload, BaseException):
            raise self._payload
        return self._payload

    def __repr__(self):
        return f"Index({self._payload!r})"


class FloatLike:
    def __init__(self, payload):
        self._payload = payload

    def __float__(self):
        if isinstance(self._payload, BaseException):
            raise self._payload
        return self._payload

    def __repr__(self):
        return f"FloatLike({self._payload!r})"


class LyingSequence(list):
    """A list whose len() disagrees with its contents."""

    def __len__(self):
        return 10**6


class BadArray:
    """__array__ that raises, or returns something that is not an array."""

    def __init__(self, payload):
        self._payload = payload

    def __array__(self, *args, **kwargs):
        if isinstance(self._payload, BaseException):
            raise self._payload
        return self._payload

    def __repr__(self):
        return f"BadArray({type(self._payload).__name__})"


class BadInterface:
    __array_interface__ = {"shape": (4,), "typestr": "<f4", "data": (0, True), "version": 3}

    def __repr__(self):
        return "BadInterface(null data)"


class BadStr(str):
    def __str__(self):
        raise ValueError("no text")


def raising(*args, **kwargs):
    raise RuntimeError("a handler that raises")


def recursive_list(depth):
    value = []
    for _ in range(depth):
        value = [value]
    return value


# --------------------------------------------------------------------------- the world


def arrays_of_every_kind():
    base = np.arange(24, dtype=np.float32).reshape(2, 3, 4)
    unaligned = np.frombuffer(bytes(65), dtype=np.float32, offset=1)
    read_only = np.ones((4, 4), np.float32)
    read_only.setflags(write=False)
    image = np.zeros((6, 5, 4), np.uint8)
    return [
        np.zeros(0, np.float32),
        np.zeros((0, 4), np.float32),
        np.zeros((4, 0, 3), np.uint8),
        np.zeros((3, 2, 0), np.uint8),
        np.zeros((2, 2, 3, 0), np.uint8),
        np.float32(1.5),
        np.array(2.0),
        np.ones(2, np.float32),
        np.ones(3),
        np.ones(4, np.float64),
        np.eye(4, dtype=np.float32),
        np.eye(4).T,
        np.eye(4, dtype=np.float32)[::-1],
        np.asfortranarray(np.arange(16, dtype=np.float32).reshape(4, 4)),
        np.eye(5, dtype=np.float32)[:4, :4],
        np.arange(32, dtype=np.float32)[::2],
        base,
        base.T,
        base[:, ::-1],
        unaligned,
        read_only,
        np.full(4, np.nan, np.float32),
        np.array([np.inf, -np.inf, np.nan, 0.0]),
        np.array([2**40, -(2**40), 2**63 - 1, -1], np.int64),
        np.arange(6, dtype=np.uint32),
        np.array([0, 2**32 - 1], np.uint32),
        np.array([True, False, True, False]),
        np.ones(4, np.complex64),
        np.array(["a", "b", "c", "d"]),
        np.array([None, 1, "x", 2.0], dtype=object),
        np.zeros(4, "V4"),
        np.zeros(4, "datetime64[s]"),
        np.ones(4, np.float16),
        image,
        image[::-1],
        image[:, :, :3],
        np.asfortranarray(image),
        image.transpose(1, 0, 2),
        np.zeros((2, 2, 5), np.uint8),
        np.zeros((1, 1, 1), np.uint8),
        np.zeros((3, 3), np.uint8),
        np.zeros((2, 2, 4), np.float32) + 300.0,
        np.zeros((2, 2, 4, 1), np.uint8),
        np.broadcast_to(np.float32(1.0), (1 << 16, 4)),
        np.broadcast_to(np.uint8(7), (64, 64, 4)),
        np.zeros(1 << 20, np.float32),
        np.zeros((256, 256, 4), np.uint8),
        np.ma.masked_array([1.0, 2.0, 3.0, 4.0], mask=[0, 1, 0, 1]),
        np.matrix(np.eye(4)),
        np.zeros(4, np.float32).view(np.int32),
    ]


def scalars():
    return [
        None,
        True,
        False,
        0,
        1,
        -1,
        2,
        3,
        4,
        7,
        16,
        64,
        127,
        128,
        255,
        256,
        348,
        349,
        2**31 - 1,
        2**31,
        2**31 + 1,
        -(2**31),
        -(2**31) - 1,
        2**32 - 1,
        2**32,
        2**63 - 1,
        2**63,
        -(2**63),
        2**64,
        10**30,
        -(10**30),
        0.0,
        -0.0,
        0.5,
        1.0,
        -1.5,
        float("nan"),
        float("inf"),
        float("-inf"),
        1e308,
        5e-324,
        3.4e38,
        3.5e38,
        1j,
        Index(3),
        Index(-1),
        Index(2**70),
        Index(ValueError("bad index")),
        Index("not an int"),
        FloatLike(1.0),
        FloatLike(float("nan")),
        FloatLike(ZeroDivisionError("bad float")),
        FloatLike("x"),
        object(),
        type,
        int,
        Ellipsis,
        NotImplemented,
    ]


# Largest image file the renderer reads (README, "Files").
MAX_IMAGE_FILE_BYTES = 16384 * (1 + 16384 * 8) * 9 // 8
HOSTILE_PATHS = []


def make_hostile_paths():
    """Paths that must be refused at once, never read whole or waited on. Made once, removed at exit."""
    folder = Path(tempfile.mkdtemp(prefix="api-fuzz-"))
    atexit.register(shutil.rmtree, folder, True)
    os.mkfifo(folder / "fifo.png")
    (folder / "directory.png").mkdir()
    paths = [folder / "fifo.png", folder / "directory.png"]
    if len(str(folder / "socket.png")) < 100:
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(str(folder / "socket.png"))
        atexit.register(listener.close)
        paths.append(folder / "socket.png")
    for name, size, start in [
        ("huge.bin", 6 << 30, b"not an image"),
        ("huge.png", MAX_IMAGE_FILE_BYTES + 1, b"\x89PNG\r\n\x1a\n"),
        ("huge.jpg", 4 << 30, b"\xff\xd8\xff\xe0"),
    ]:
        with open(folder / name, "wb") as f:
            f.write(start)
            f.truncate(size)  # sparse: takes neither disk nor memory
        paths.append(folder / name)
    undecodable = os.fsencode(folder) + b"/\xff\xfe.png"
    shutil.copyfile(DATA / "valid" / "rgb.png", undecodable)
    HOSTILE_PATHS[:] = (
        [str(path) for path in paths]
        + [os.fsencode(path) for path in paths[:2]]
        + paths[:2]
        + ["/dev/urandom", "/dev/full", "/dev/tty", "/dev/stdin", "/proc/self/mem", "/proc/self/fd/0", "/dev/fd/1"]
        + [
            undecodable,
            bytearray(undecodable),
            os.fsdecode(undecodable),
            Path(os.fsdecode(undecodable)),
            os.fsencode(folder) + b"/gone-\xc3\x28.png",
            bytearray(b"\xed\xa0\x80.png"),
            b"\xff" * 300,
        ]
    )


def texts():
    return HOSTILE_PATHS + [
        "",
        "a",
        "p",
        "u_mat",
        "u_vec4",
        "u_vec3",
        "u_vec2",
        "u_float",
        "u_int",
        "position",
        "\x00",
        "a\x00b",
        "\ud800",
        "é€😀",
        "x" * 100_000,
        "%s%n{0}{}",
        "\n" * 10,
        VERTEX_SOURCE,
        FRAGMENT_SOURCE,
        "#version 330 core\nvoid main() { oops }",
        "#version 999\n",
        BadStr("bad"),
        b"",
        b"\xff\xfe\xfd",
        b"a\x00b",
        b"u_mat",
        bytes(range(256)),
        bytearray(b"u_vec4"),
        bytearray(b"\xc3\x28"),
        memoryview(b"abc"),
        str(DATA / "valid" / "rgb.png"),
        str(DATA / "valid" / "baseline.jpg"),
        str(DATA / "malformed" / "empty.png"),
        str(DATA / "malformed" / "ztxt-length-huge.png"),
        str(DATA / "malformed" / "declared-16384x16384.png"),
        str(DATA),
        "/",
        "/dev/null",
        "/dev/zero",
        "/proc/self/status",
        "/nonexistent/file.png",
        str(DATA / "valid" / "rgb.png") + "\x00.jpg",
        os.fsencode(str(DATA / "valid" / "grey.png")),
        Path("/"),
    ]


def containers():
    return [
        [],
        (),
        {},
        set(),
        [1, 2, 3, 4],
        [0.1, 0.2, 0.3, 1.0],
        (1.0, 2.0),
        [[1, 2], [3, 4]],
        [[1, 2, 3], [4]],
        [["position", rb.ElementType.FLOAT_3, False]],
        [["position", rb.ElementType.FLOAT_3, False], ["uv", rb.ElementType.FLOAT_2, True]],
        [["a", rb.ElementType.INT_4, False]] * 20,
        [["x", 1, False]],
        [["x", rb.ElementType.FLOAT_1]],
        [("x", rb.ElementType.FLOAT_1, False)],
        [["\x00", rb.ElementType.FLOAT_1, False]],
        [None],
        [[None] * 3],
        [[b"name", rb.ElementType.FLOAT_1, False]],
        [["x", rb.ElementType.FLOAT_1, 1]],
        # Vertex layouts as link_buffer takes them (NumPy dtype descriptions), right and wrong for "position".
        [("position", "f4", 3)],
        [("position", "f4", (4, 4)), ("other", "u1", 4)],
        [("position", ">i2", 3), ("nested", [("x", "f4")])],
        np.dtype({"names": ["position"], "formats": ["f8"], "offsets": [4], "itemsize": 64}),
        LyingSequence([["x", rb.ElementType.FLOAT_1, False]]),
        recursive_list(40),
        recursive_list(400),
        {"x": 1},
        range(4),
        iter([1, 2, 3, 4]),
        BadArray(ValueError("no array")),
        BadArray("not an array"),
        BadArray(np.ones(4, np.float32)),
        BadInterface(),
    ]


def callables():
    return [lambda *a: None, raising, print, lambda: None, lambda key, action, mods: None, max, None]


def split_top_level(text):
    """Splits "a: int, b: Callable[[int, int], None]" at the commas outside brackets."""
    parts, depth, start = [], 0, 0
    for i, char in enumerate(text):
        depth += char in "[(" and 1 or (char in "])" and -1 or 0)
        if char == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def signatures(member):
    """Parameter type texts of each overload in a pybind11 docstring, `self` left out."""
    doc = getattr(member, "__doc__", None) or ""
    found = []
    for line in doc.splitlines():
        line = line.split(". ", 1)[1] if line[:1].isdigit() and ". " in line else line
        if "(" not in line or ") -> " not in line:
            continue
        inside = line[line.index("(") + 1 : line.rindex(") -> ")]
        params = []
        for part in split_top_level(inside):
            name, _, kind = part.partition(":")
            if name.strip() in ("self", "*args", "**kwargs"):
                continue
            params.append(kind.split("=")[0].strip())
        found.append(params)
    return found


class World:
    """Live objects of every class: on the main window, on a second live window, and on a window that
    no longer exists."""

    def __init__(self):
        make_hostile_paths()
        self.pid = os.getpid()
        self.window = newest_window(32, 32)
        self.other_window = newest_window(16, 16)
        self.instances = {}
        self.add(self.window, self.other_window)
        self.make_objects()  # on the other window
        self.window.Begin()
        self.make_objects()  # on the main window
        doomed = newest_window(8, 8)
        self.make_objects()  # on a window about to go
        del doomed
        gc.collect()
        self.window.Begin()
        self.arrays = arrays_of_every_kind()
        for member in self.enum_members():
            self.add(member)
        self.pool = (
            scalars()
            + texts()
            + containers()
            + callables()
            + self.arrays
            + [obj for objs in self.instances.values() for obj in objs]
        )
        self.names = sorted(self.parameter_names())

    def values_of_type(self, kind):
        """Values that convert to a parameter of this type text (and a few near misses)."""
        numbers = [v for v in scalars() if isinstance(v, (int, float, Index, FloatLike)) and not isinstance(v, bool)]
        if kind == "int":
            return [v for v in numbers if not isinstance(v, (float, FloatLike))] + [True, False]
        if kind == "float":
            return numbers
        if kind == "bool":
            return [True, False, 0, 1, None]
        if kind == "str":
            return texts() + [None]
        if kind.startswith("numpy.ndarray"):
            return self.arrays + [[0.1, 0.2, 0.3, 1.0], [[1, 2], [3, 4]], None, 1.0]
        if kind.startswith("Callable"):
            return callables()
        if kind in ("list", "tuple"):
            return containers()
        for module in MODULES:
            prefix = module.__name__ + "."
            if kind.startswith(prefix) and isinstance(getattr(module, kind[len(prefix) :], None), type):
                return self.instances.get(getattr(module, kind[len(prefix) :]), []) + [None]
        return []

    def add(self, *objects):
        for obj in objects:
            self.instances.setdefault(type(obj), []).append(obj)

    def enum_members(self):
        members = []
        for module in MODULES:
            for cls in vars(module).values():
                if isinstance(cls, type) and hasattr(cls, "__members__"):
                    members += list(cls.__members__.values()) + [cls(12345)]
        return members

    def make_objects(self):
        layout = rb.BufferLayout([["position", rb.ElementType.FLOAT_3, False]])
        element = rb.BufferElement("uv", rb.ElementType.FLOAT_2, True)
        program = rb.Program("p", VERTEX_SOURCE, FRAGMENT_SOURCE)
        broken = rb.Program("broken", VERTEX_SOURCE, "#version 330 core\nvoid main() { oops }")
        vertex_buffer = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, np.zeros(12, np.float32))
        index_buffer = rb.IndexBuffer(rb.BufferUsage.STATIC, np.arange(3, dtype=np.uint32))
        vertex_array = rb.VertexArray()
        vertex_array.AddVertexBuffer(vertex_buffer)
        vertex_array.SetIndexBuffer(index_buffer)
        from_file = rb.TextureData(str(DATA / "valid" / "rgba.png"))
        from_array = rb.TextureData(np.zeros((4, 3, 3), np.uint8))
        empty = rb.TextureData(np.zeros((0, 3, 4), np.uint8))
        texture = rb.Texture(from_file)
        shaders = rb.ShaderManager()
        shaders.CacheProgram(program)
        textures = rb.TextureManager()
        textures.CacheTexture("t", texture)
        vectors = [zentrova.Vector2f(1, 2), zentrova.Vector3f(1, 2, 3), zentrova.Vector4f(1, 2, 3, 4)]
        projection = rb.ProjectionData()
        camera = rb.Camera(vectors[1], zentrova.Vector3f(), zentrova.Vector3f(0, 1, 0), projection)
        self.add(
            layout,
            element,
            program,
            broken,
            vertex_buffer,
            index_buffer,
            vertex_array,
            from_file,
            from_array,
            empty,
            texture,
            shaders,
            textures,
            projection,
            camera,
            rb.WindowConfig(),
            rb.Shader("s", rb.ShaderType.FRAGMENT, FRAGMENT_SOURCE),
            *vectors,
        )
        if hasattr(rb, "InputManager"):
            self.add(rb.InputManager())
        self.add(*draw_module_objects(program))
        self.add(rd.uniforms(program), rd.uniforms(broken))

    def parameter_names(self):
        names = {"x", "y", "z", "w", "state", "self", "name", "value", "arg0"}
        for target in self.targets():
            doc = getattr(target.member, "__doc__", None) or ""
            names.update(part.split(":")[0].strip() for part in doc.split(",") if ":" in part and len(part) < 80)
        return {name for name in names if name.isidentifier()}

    def targets(self):
        found = []
        for module in MODULES:
            for name, value in vars(module).items():
                if name.startswith("__"):
                    continue
                if isinstance(value, type):
                    found.append(Target(f"{module.__name__}.{name}()", "construct", value, value))
                    for attr, member in vars(value).items():
                        if attr in NOT_CALLED or member is None:
                            continue
                        if isinstance(member, property):
                            for action in ("get", "set", "delete"):
                                found.append(Target(f"{name}.{attr} {action}", action, value, member, attr))
                        elif callable(member) or isinstance(member, staticmethod):
                            found.append(Target(f"{name}.{attr}", "method", value, member, attr))
                elif callable(value) and f"{module.__name__}.{name}" not in NOT_FUZZED:
                    found.append(Target(f"{module.__name__}.{name}", "function", None, value))
        found += [Target(f"foreign GL: {name}", "function", None, action) for name, action in foreign_gl_state()]
        found += [Target(f"past 2 GiB: {name}", "function", None, action) for name, action in self.big_sizes()]
        found += [
            Target("fork: a child calls display and draw paths", "function", None, self.fork_child),
            Target("fork: while a thread that used EGL ends", "function", None, self.fork_while_a_thread_ends),
        ]
        return found

    def pictured(self):
        """One object of each class that shows a picture, the first made (on the other window, whose context
        is current on no thread, so that another thread can read it at once)."""
        return [objects[0] for cls, objects in self.instances.items() if hasattr(cls, "_repr_png_") and objects]

    def fork_child(self, *args, **kwargs):
        if os.getpid() == self.pid:  # a forked child forks no further
            run_forked(self.child_calls)

    def fork_while_a_thread_ends(self, *args, **kwargs):
        if os.getpid() != self.pid:
            return
        pictured = self.pictured()

        def show():
            for obj in pictured:
                obj._repr_png_()

        worker = threading.Thread(target=show)
        worker.start()
        run_forked(self.child_calls)
        worker.join()

    def child_calls(self):
        """In a forked child: every picture, then calls drawn as in the parent. Each must give None or refuse
        (the parent's windows and EGL are not the child's) with an ordinary exception, at once."""
        for obj in self.pictured():
            obj._repr_png_()
        rng = random.Random(os.getpid())
        for _ in range(CHILD_CALLS):
            self.harness.call(*self.chooser.call(rng, []))

    def big_sizes(self):
        """Vertex buffers taken past 2 GiB (in turn 2 GiB, 2 GiB + 1 and 4 GiB - 1 bytes), so that the calls
        drawn after them resize, grow, copy and draw buffers of those sizes."""
        sizes = itertools.cycle([2**31, 2**31 + 1, 2**32 - 1])
        buffers = itertools.cycle(self.instances[rb.VertexBuffer])

        def resize(*args, **kwargs):
            next(buffers).Resize(next(sizes))

        def grow(*args, **kwargs):
            next(buffers).UpdateData(np.ones((next(sizes) - 2**31) // 4 + 2**29 + 1, np.float32))

        return [("Resize", resize), ("UpdateData growing", grow)]


def newest_window(width, height):
    """A headless window of OpenGL 4.3 where the driver has it (compute, blocks, indirect draws), else 3.3."""
    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL
    config.width, config.height = width, height
    config.gl_version_major, config.gl_version_minor = 4, 3
    try:
        return rb.Window(config)
    except RuntimeError:
        return rb.Window(width, height, rb.WindowBackend.TYPE_EGL)


COMPUTE_SOURCE = """#version 430
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Out { uint values[]; };
layout(std140, binding = 1) uniform Scale { uint scale; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * scale; }
"""
CAPTURE_SOURCE = """#version 330 core
in vec3 position;
out float depth;
void main() { depth = position.z; gl_Position = vec4(position, 1.0); }
"""


def attempt(make):
    """`make()`, or None where this context cannot make it (a 3.3 context, a format it lacks)."""
    try:
        return make()
    except (RuntimeError, ValueError, TypeError, MemoryError):
        return None


def draw_module_objects(program):
    """renderer_draw's objects of every kind, each made the way a script would, on the current context."""
    made = [
        rd.RenderTarget(8, 8),
        rd.RenderTarget(4, 2, samples=2, color_format="rgba32f", depth=False),
        attempt(lambda: rd.RenderTarget(6, 4, color_format=["rgba8", "r32ui", "r32i", "rg16f"], depth="texture")),
        attempt(lambda: rd.RenderTarget(4, 4, samples=4, depth="stencil", color_format=["rgba8", "r32ui"])),
        attempt(lambda: rd.RenderTarget(2, 2, depth="depth32f_stencil8", color_format="r8")),
        rd.Texture2D(np.arange(48, dtype=np.float32).reshape(4, 3, 4)),
        rd.Texture2D(np.arange(12, dtype=np.uint16).reshape(4, 3), mipmaps=False),
        rd.Texture2D(np.zeros((8, 8, 4), np.uint8), mipmaps=True),
        rd.Texture2D.empty(4, 4, "depth32f"),
        rd.TextureArray(np.zeros((3, 4, 4, 2), np.int8)),
        rd.TextureCube(np.zeros((6, 4, 4, 3), np.float16)),
        rd.Texture3D(np.zeros((2, 4, 4), np.uint32)),
        rd.IndexBuffer(np.array([0, 1, 2, 2, 1, 0], np.uint16)),
        rd.IndexBuffer(np.array([0, 1, 2], np.uint8)),
        rd.Buffer(np.zeros(64, np.float32)),
        rd.Buffer(size=256),
        attempt(lambda: rd.Query("samples_passed")),
        attempt(lambda: rd.Query("time_elapsed")),
        attempt(lambda: rd.capture(rd.Buffer(size=64), rd.Primitive.POINTS, discard=True)),
        attempt(lambda: rd.link_program(rb.Shader("v", rb.ShaderType.VERTEX, CAPTURE_SOURCE), varyings=["depth"])),
        attempt(lambda: rd.link_program(rb.Shader("c", rb.ShaderType.COMPUTE, COMPUTE_SOURCE), name="compute")),
        attempt(lambda: rd.block_dtype(program, "nothing")),
        rd.current(rb.Window(4, 4, rb.WindowBackend.TYPE_EGL)),
        np.zeros(2, rd.DRAW_ARRAYS_COMMAND),
        np.zeros(2, rd.DRAW_ELEMENTS_COMMAND),
    ]
    return [obj for obj in made if obj is not None]


# Calls a forked child makes besides the pictures, and how long it may take for all of them.
CHILD_CALLS = 12
CHILD_SECONDS = 20


class Finding(BaseException):
    """What a fork target found: never taken for the ordinary exception of a refused call."""


def run_forked(calls):
    """Runs `calls` in a forked child, which leaves with os._exit (no finalizers, no exit handlers). The child
    must end within CHILD_SECONDS and report no finding; a child that hangs is killed."""
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            calls()
            status = 0
        except BaseException as error:  # noqa: BLE001 - reported through the exit status
            print(f"finding in a forked child: {type(error).__name__}: {error}", file=sys.stderr, flush=True)
        os._exit(status)
    deadline = time.monotonic() + CHILD_SECONDS
    while not (done := os.waitpid(pid, os.WNOHANG))[0]:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            raise Finding(f"a forked child hung for {CHILD_SECONDS} s")
        time.sleep(0.002)
    code = os.waitstatus_to_exitcode(done[1])
    if code != 0:
        raise Finding(f"a forked child ended with {code}")


class Target:
    def __init__(self, label, kind, cls, member, attr=None):
        self.label, self.kind, self.cls, self.member, self.attr = label, kind, cls, member, attr
        documented = (
            member.__init__
            if kind == "construct"
            else (member.fset if kind == "set" and isinstance(member, property) else member)
        )
        self.signatures = signatures(documented) if kind != "set" else [params[1:] for params in signatures(documented)]


# --------------------------------------------------------------------------- GL state left by other code


def foreign_gl_state():
    """What another GL library in the process may leave behind between the renderer's calls: pixel
    buffers bound, pixel-store settings, row inversion, scissor, write masks, rasterizer discard and
    bindings. Each is a target of its own, drawn like any API call and taking any arguments."""
    from OpenGL import GL

    pack_invert_mesa = 0x8758
    buffers = []

    def buffer():
        if not buffers:
            name = GL.glGenBuffers(1)
            GL.glBindBuffer(GL.GL_COPY_WRITE_BUFFER, name)
            GL.glBufferData(GL.GL_COPY_WRITE_BUFFER, 1 << 16, None, GL.GL_STREAM_DRAW)
            GL.glBindBuffer(GL.GL_COPY_WRITE_BUFFER, 0)
            buffers.append(name)
        return buffers[0]

    def has_pack_invert():
        count = GL.glGetIntegerv(GL.GL_NUM_EXTENSIONS)
        return any(GL.glGetStringi(GL.GL_EXTENSIONS, i) == b"GL_MESA_pack_invert" for i in range(count))

    def gl_actions():
        invert = has_pack_invert()
        return {
            "bind a pixel-unpack buffer": lambda: GL.glBindBuffer(GL.GL_PIXEL_UNPACK_BUFFER, buffer()),
            "bind a pixel-pack buffer": lambda: GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, buffer()),
            "unpack alignment 8, row length 3, skips 1": lambda: [
                GL.glPixelStorei(GL.GL_UNPACK_ALIGNMENT, 8),
                GL.glPixelStorei(GL.GL_UNPACK_ROW_LENGTH, 3),
                GL.glPixelStorei(GL.GL_UNPACK_SKIP_ROWS, 1),
                GL.glPixelStorei(GL.GL_UNPACK_SKIP_PIXELS, 1),
            ],
            "pack alignment 8, row length 3": lambda: [
                GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 8),
                GL.glPixelStorei(GL.GL_PACK_ROW_LENGTH, 3),
            ],
            "pack invert on": lambda: invert and GL.glPixelStorei(pack_invert_mesa, 1),
            "scissor of one pixel": lambda: [GL.glEnable(GL.GL_SCISSOR_TEST), GL.glScissor(0, 0, 1, 1)],
            "write masks off": lambda: [GL.glColorMask(0, 0, 0, 0), GL.glDepthMask(0)],
            "rasterizer discard on": lambda: GL.glEnable(GL.GL_RASTERIZER_DISCARD),
            "bind an element buffer": lambda: GL.glBindBuffer(GL.GL_ELEMENT_ARRAY_BUFFER, buffer()),
            "bind no vertex array": lambda: GL.glBindVertexArray(0),
            "bind no program": lambda: GL.glUseProgram(0),
            "everything back to defaults": lambda: [
                GL.glBindBuffer(GL.GL_PIXEL_UNPACK_BUFFER, 0),
                GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, 0),
                GL.glPixelStorei(GL.GL_UNPACK_ALIGNMENT, 4),
                GL.glPixelStorei(GL.GL_UNPACK_ROW_LENGTH, 0),
                GL.glPixelStorei(GL.GL_UNPACK_SKIP_ROWS, 0),
                GL.glPixelStorei(GL.GL_UNPACK_SKIP_PIXELS, 0),
                GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 4),
                GL.glPixelStorei(GL.GL_PACK_ROW_LENGTH, 0),
                invert and GL.glPixelStorei(pack_invert_mesa, 0),
                GL.glDisable(GL.GL_SCISSOR_TEST),
                GL.glColorMask(1, 1, 1, 1),
                GL.glDepthMask(1),
                GL.glDisable(GL.GL_RASTERIZER_DISCARD),
            ],
        }

    def target(action):
        def leave_state(*args, **kwargs):
            action()

        return leave_state

    return [(name, target(action)) for name, action in gl_actions().items()]


# --------------------------------------------------------------------------- calls


def describe(value):
    if isinstance(value, np.ndarray):
        flags = "C" if value.flags.c_contiguous else ("F" if value.flags.f_contiguous else "strided")
        return f"ndarray({value.dtype}, {value.shape}, {flags}{'' if value.flags.writeable else ', read-only'})"
    try:
        text = repr(value) if not isinstance(value, (str, bytes)) or len(value) < 60 else repr(value[:40]) + "..."
    except Exception as error:  # noqa: BLE001 - a text form may raise (UnicodeDecodeError, by design)
        text = f"<{type(value).__name__} whose repr raises {type(error).__name__}>"
    text = " ".join(text.split())
    return text if len(text) < 120 else text[:117] + "..."


class Harness:
    def __init__(self, world, log):
        self.world = world
        self.log = log
        self.calls = 0
        self.raised = {}
        self.unnamed_casts = set()

    def note(self, text):
        os.write(self.log, (text + "\n").encode("utf-8", "backslashreplace"))

    def call(self, target, self_object, args, kwargs):
        label = (
            f"{target.label} on {describe(self_object)} with ({', '.join(map(describe, args))}"
            f"{', ' if args and kwargs else ''}{', '.join(f'{k}={describe(v)}' for k, v in kwargs.items())})"
        )
        self.note(label)
        self.calls += 1
        try:
            if target.kind == "construct":
                result = target.cls(*args, **kwargs)
            elif target.kind == "function":
                result = target.member(*args, **kwargs)
            elif not isinstance(self_object, target.cls):
                # Called through the class, on an object of another type.
                result = self.call_unbound(target, self_object, args, kwargs)
            elif target.kind == "method":
                result = getattr(self_object, target.attr)(*args, **kwargs)
            elif target.kind == "get":
                result = getattr(self_object, target.attr)
            elif target.kind == "set":
                setattr(self_object, target.attr, args[0] if args else None)
                result = None
            else:
                delattr(self_object, target.attr)
                result = None
            self.use_result(result)
        except SystemError as error:
            self.fail(label, error)
        except Exception as error:  # noqa: BLE001 - any ordinary exception is a pass
            name = type(error).__name__
            self.raised[name] = self.raised.get(name, 0) + 1
            if "to C++ type" in str(error):  # pybind11's conversion failure, naming nothing the caller knows
                self.unnamed_casts.add(target.label.split(" ")[0])
        except BaseException as error:
            self.fail(label, error)

    @staticmethod
    def call_unbound(target, self_object, args, kwargs):
        if target.kind == "method":
            return getattr(target.cls, target.attr)(self_object, *args, **kwargs)
        accessor = {"get": "fget", "set": "fset", "delete": "fdel"}[target.kind]
        function = getattr(target.member, accessor)
        if function is None:
            raise AttributeError(f"no {accessor}")
        return function(self_object, *args[:1]) if target.kind == "set" else function(self_object)

    def fail(self, label, error):
        self.note(f"FAILED: {type(error).__name__}: {error}")
        print(f"finding: {label} raised {type(error).__name__}: {error}", file=sys.stderr, flush=True)
        raise AssertionError(f"{label} raised {type(error).__name__}") from None

    def use_result(self, result):
        """Touches what came back: its text, its pixels, the objects it refers to."""
        repr(result)
        if isinstance(result, np.ndarray) and result.size:
            result.sum()
            result.flat[0] = result.flat[-1]
        if type(result) in self.world.instances and len(self.world.instances[type(result)]) < 40:
            self.world.add(result)


class Chooser:
    """Picks targets and arguments from one example's random source: uniform over the world, so the
    early, small examples are as varied as the late ones."""

    def __init__(self, world, targets):
        self.world = world
        # Enumerations are many and simple, and deleting a property always
        # fails the same way: the rest is drawn four times as often.
        # Buffers past 2 GiB cost a second each: drawn once as often as the rest.
        self.targets = [t for t in targets for _ in range(1 if self.drawn_less(t) else 4)]
        self.typed = {}

    @staticmethod
    def drawn_less(target):
        return (
            target.kind == "delete"
            or hasattr(target.cls, "__members__")
            or target.label.startswith(("past 2 GiB", "fork:"))
        )

    def value(self, rng, extra):
        if extra and rng.random() < 0.15:
            return rng.choice(extra)
        return rng.choice(self.world.pool)

    def typed_value(self, rng, kind, extra):
        if kind not in self.typed:
            self.typed[kind] = self.world.values_of_type(kind)
        options = self.typed[kind]
        return rng.choice(options) if options and rng.random() < 0.8 else self.value(rng, extra)

    def self_object(self, rng, target):
        if target.kind in ("construct", "function"):
            return None
        own = self.world.instances.get(target.cls)
        return rng.choice(own) if own and rng.random() < 0.8 else rng.choice(self.world.pool)

    def arguments(self, rng, target, extra):
        if target.signatures and rng.random() < 0.7:
            return [self.typed_value(rng, kind, extra) for kind in rng.choice(target.signatures)]
        return [self.value(rng, extra) for _ in range(rng.randint(0, 5))]

    def call(self, rng, extra):
        target = rng.choice(self.targets)
        kwargs = {rng.choice(self.world.names): self.value(rng, extra)} if rng.random() < 0.1 else {}
        return target, self.self_object(rng, target), self.arguments(rng, target, extra), kwargs


def cap_address_space(extra_bytes):
    """Lets the child map `extra_bytes` more than it maps now: buffers past 2 GiB are made, copied aside and
    grown for real, and the largest (4 GiB) fail with MemoryError instead of filling the machine's memory."""
    import resource

    with open("/proc/self/status") as status:
        mapped = int(status.read().split("VmSize:")[1].split()[0]) * 1024
    resource.setrlimit(resource.RLIMIT_AS, (mapped + extra_bytes, resource.getrlimit(resource.RLIMIT_AS)[1]))


def run(examples, seed, log_path, calls_per_example, address_space_gib):
    faulthandler.enable()
    log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_APPEND, 0o644)
    world = World()
    if address_space_gib > 0:
        cap_address_space(int(address_space_gib * (1 << 30)))
    targets = world.targets()
    harness = Harness(world, log)
    chooser = Chooser(world, targets)
    world.harness, world.chooser = harness, chooser
    # Forked children at least once in every run, however short; more are drawn with the other targets.
    for target in targets:
        if target.label.startswith("fork:"):
            harness.call(target, None, [], {})
    # Hypothesis adds its own edge values (boundary integers, odd floats and
    # text) to each example's pool.
    generated = st.one_of(
        st.integers(),
        st.floats(),
        st.text(max_size=20),
        st.binary(max_size=20),
        st.lists(st.floats(width=32), max_size=20),
    )
    started = time.monotonic()

    @fixed_seed(seed)
    @settings(
        max_examples=examples,
        deadline=None,
        database=None,
        print_blob=False,
        phases=[Phase.generate],
        suppress_health_check=list(HealthCheck),
    )
    @given(st.randoms(use_true_random=True), st.lists(generated, max_size=8), st.integers(0, 3))
    def example(rng, extra, current):
        # Mostly the main window is current, sometimes the other one.
        (world.other_window if current == 0 else world.window).Begin()
        for _ in range(rng.randint(1, calls_per_example)):
            harness.call(*chooser.call(rng, extra))

    example()
    gc.collect()
    summary = {
        "calls": harness.calls,
        "examples": examples,
        "seed": seed,
        "targets": len(targets),
        "seconds": round(time.monotonic() - started, 1),
        "raised": harness.raised,
        "unnamed_casts": sorted(harness.unnamed_casts),
    }
    print(json.dumps(summary), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--examples", type=int, default=400)
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--calls-per-example", type=int, default=12)
    parser.add_argument("--log", default=os.devnull, help="file that gets each call before it is made")
    parser.add_argument(
        "--address-space-gib",
        type=float,
        default=5.0,
        help="address space the calls may map beyond what the harness maps (0: no limit)",
    )
    args = parser.parse_args()
    sys.setrecursionlimit(5000)
    run(args.examples, args.seed, args.log, args.calls_per_example, args.address_space_gib)


if __name__ == "__main__":
    main()

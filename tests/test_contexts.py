"""Contexts beside other GL code, across back-ends, threads, fork and exit.

Every scenario runs in a child interpreter with a time limit (a wrong context can crash or hang the process).
Each child prints "ok" when all of its checks held. Pixels are read back through the system GL (PyOpenGL), which
reads whatever context is really current."""

import contextlib
import os
import shutil
import socket
import subprocess
import sys
import textwrap
import time

import pytest

from conftest import needs_display, run_python

TESTS = os.path.dirname(os.path.abspath(__file__))

# Shared by the children: pixel reads, live GL names, and a buffer to drop.
PRELUDE = f"""
import ctypes, gc, os, sys, threading, time
sys.path.insert(0, {TESTS!r})
import numpy as np
import renderer_bindings as rb
from OpenGL import GL

B = rb.WindowBackend

def pixel(x=2, y=2):
    return [int(v) for v in np.frombuffer(GL.glReadPixels(x, y, 1, 1, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE), np.uint8)]

def frame(window, rgba):
    window.SetClearColor([c / 255 for c in rgba])
    window.Begin()
    got = pixel()
    window.End()
    assert got == list(rgba), (got, rgba)

def live():
    korvane = ctypes.CDLL("libKorvane.so")
    korvane.korvane_live_gl_names.restype = ctypes.c_long
    return korvane.korvane_live_gl_names()

def buffer(floats=4):
    layout = rb.BufferLayout([["p", rb.ElementType.FLOAT_2, False]])
    return rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(floats, np.float32))

def glfw_window(width=48, height=32, title="contexts"):
    config = rb.WindowConfig()
    config.backend, config.width, config.height, config.title = B.TYPE_GLFW, width, height, title
    return rb.Window(config)

egl = ctypes.CDLL("libEGL.so.1")
egl.eglGetCurrentDisplay.restype = ctypes.c_void_p
egl.eglMakeCurrent.argtypes = [ctypes.c_void_p] * 4

def release_egl():
    egl.eglMakeCurrent(egl.eglGetCurrentDisplay(), None, None, None)
"""


def run_child(code, timeout=60, env=None):
    """Runs PRELUDE + code; returns (returncode, stdout, stderr)."""
    environment = dict(os.environ)
    environment.setdefault("RENDERER_LOG_LEVEL", "warn")
    environment.update(env or {})
    try:
        result = run_python(PRELUDE + textwrap.dedent(code), env=environment, timeout=timeout)
    except subprocess.TimeoutExpired:
        pytest.fail(f"the child hung for more than {timeout} s")
    return result.returncode, result.stdout, result.stderr


def assert_ok(code, timeout=60, env=None):
    returncode, out, err = run_child(code, timeout, env)
    assert returncode == 0 and out.strip().endswith("ok"), f"exit {returncode}\n{out}\n{err}"
    return out, err


# ------------------------------------------------------------------ 1, 2: the real current context


# Both ways of asking which context is current: Mesa's query and, with it turned off, EGL's.
@pytest.mark.parametrize("mesa_query", ["1", "0"])
def test_begin_takes_the_context_back_from_another_librarys_egl_context(mesa_query):
    assert_ok(
        """
        from foreign_gl import ForeignEglContext
        window = rb.Window(16, 16, B.TYPE_EGL)
        foreign = ForeignEglContext()
        for round in range(3):
            foreign.make_current()
            GL.glClearColor(0, 0, 1, 1)
            GL.glClear(GL.GL_COLOR_BUFFER_BIT)
            frame(window, (255, round * 100, 0, 255))  # the frame lands in the window, not the foreign pbuffer
            foreign.make_current()
            assert pixel() == [0, 0, 255, 255]  # and the foreign framebuffer kept its own pixels
        # An object dropped while the foreign context is current is deleted on its own context,
        # and the foreign context is current again afterwards.
        window.Begin()
        held = buffer()
        name = held.opengl_id
        foreign.make_current()
        try:  # an object used while another library's context is current is refused, not written there
            held.Bind()
        except RuntimeError as error:
            assert "another library's OpenGL context is current" in str(error), error
        else:
            raise AssertionError("a buffer was bound into another library's context")
        before = live()
        del held
        gc.collect()
        assert foreign.is_current() and pixel() == [0, 0, 255, 255]
        assert live() == before - 1
        window.Begin()
        assert not GL.glIsBuffer(name)
        print("ok")
        """,
        env={"RENDERER_MESA_CONTEXT_QUERY": mesa_query},
    )


@pytest.mark.parametrize("switch", [None, "0"])
def test_the_current_context_check_logs_once_which_query_it_uses(switch):
    """Mesa's private _glapi_get_context where this Mesa has it (libglapi.so.0 loaded), eglGetCurrentContext
    otherwise or when RENDERER_MESA_CONTEXT_QUERY turns it off."""
    out, err = assert_ok(
        """
        first, second = rb.Window(16, 16, B.TYPE_EGL), rb.Window(16, 16, B.TYPE_EGL)
        for rgba in [(10, 20, 30, 255), (40, 50, 60, 255)]:
            frame(first, rgba)
            frame(second, rgba)
        with open("/proc/self/maps") as maps:
            print("libglapi loaded:", "/libglapi.so.0" in maps.read())
        print("ok")
        """,
        env={"RENDERER_LOG_LEVEL": "debug", "RENDERER_MESA_CONTEXT_QUERY": switch},
    )
    lines = [line for line in err.splitlines() if "current-context check:" in line]
    if switch == "0":
        expected = "eglGetCurrentContext (Mesa's query turned off by RENDERER_MESA_CONTEXT_QUERY)"
    elif "libglapi loaded: True" in out:
        expected = "Mesa's _glapi_get_context (libglapi.so.0)"
    else:
        expected = "eglGetCurrentContext (libglapi.so.0 is not loaded)"
    assert len(lines) == 1 and lines[0].endswith(expected), err


def test_frames_and_moderngl_contexts_in_turn():
    pytest.importorskip("moderngl")
    assert_ok(
        """
        import moderngl
        window = rb.Window(16, 16, B.TYPE_EGL)
        ctx = moderngl.create_standalone_context(backend="egl")  # made current by moderngl
        fbo = ctx.simple_framebuffer((16, 16))
        fbo.use()
        fbo.clear(0.0, 0.0, 1.0, 1.0)
        frame(window, (255, 0, 0, 255))
        with ctx:  # moderngl makes its own context current again
            assert list(fbo.read(components=4)[:4]) == [0, 0, 255, 255]
        frame(window, (0, 255, 0, 255))
        ctx.release()
        frame(window, (0, 0, 255, 255))
        print("ok")
        """
    )


@needs_display
def test_begin_takes_the_context_back_from_a_glx_context():
    assert_ok(
        """
        from foreign_gl import ForeignGlxContext
        foreign = ForeignGlxContext()
        window = rb.Window(16, 16, B.TYPE_EGL)
        held = buffer()
        # GLX can be made current only where no EGL context is (the driver dispatch refuses the mix).
        release_egl()
        foreign.make_current()
        GL.glClearColor(0, 1, 0, 1)
        GL.glClear(GL.GL_COLOR_BUFFER_BIT)
        frame(window, (255, 0, 255, 255))
        release_egl()
        foreign.make_current()
        del held  # switches to the window's context for the delete, then gives the GLX context back
        assert foreign.is_current() and pixel() == [0, 255, 0, 255]
        print("ok")
        """
    )


@needs_display
def test_a_glfw_handler_beginning_another_windows_frame_during_begin():
    if shutil.which("xdotool") is None:
        pytest.skip("needs xdotool")
    assert_ok(
        """
        import subprocess
        title = f"outer-{os.getpid()}"
        outer = glfw_window(120, 90, title)
        inner = rb.Window(16, 16, B.TYPE_EGL)
        inner.SetClearColor([0, 0, 1, 1])
        calls = []
        def on_move(x, y):
            calls.append((x, y))
            inner.Begin()
            inner.End()
        outer.RegisterMouseMoveCallback(on_move)
        outer.SetClearColor([1, 0, 0, 1])
        deadline = time.monotonic() + 20
        found = []
        while not found and time.monotonic() < deadline:
            outer.Begin(); outer.End()
            found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True,
                                   text=True).stdout.split()
        held = buffer()
        calls.clear()  # a window mapped under the pointer may have had a motion event already
        while not calls and time.monotonic() < deadline:
            subprocess.run(["xdotool", "mousemove", "--window", found[0], str(5 + len(calls)), "7"])
            subprocess.run(["xdotool", "mousemove", "--window", found[0], "40", "30"])
            outer.Begin()
            got = pixel()
            held.Bind()
            outer.End()
        assert calls, "no mouse event arrived"
        assert got == [255, 0, 0, 255], got
        print("ok")
        """
    )


# ------------------------------------------------------------------ 3: EGL and GLFW in one process


@needs_display
@pytest.mark.parametrize("first", ["egl", "glfw"])
def test_egl_and_glfw_windows_in_either_order_render_alternately(first):
    assert_ok(
        f"""
        make = {{"egl": lambda: rb.Window(32, 32, B.TYPE_EGL), "glfw": lambda: glfw_window(32, 32)}}
        a = make[{first!r}]()
        b = make[{"glfw" if first == "egl" else "egl"!r}]()
        assert {{a.backend, b.backend}} == {{B.TYPE_EGL, B.TYPE_GLFW}}
        for i in range(5):
            frame(a, (255, 10 * i, 0, 255))
            frame(b, (0, 10 * i, 255, 255))
        a.Begin()
        on_a = buffer()
        b.Begin()
        del on_a  # deleted on a's context; b stays current
        assert pixel() == [0, 40, 255, 255]
        print("ok")
        """
    )


# ------------------------------------------------------------------ 4: objects dropped on other threads


@pytest.mark.parametrize("backend", ["egl", pytest.param("glfw", marks=needs_display)])
def test_buffers_dropped_on_a_worker_thread_are_queued_and_deleted_by_the_render_thread(backend):
    assert_ok(
        f"""
        window = rb.Window(16, 16, B.TYPE_EGL) if {backend!r} == "egl" else glfw_window(16, 16)
        window.Begin()
        baseline = live()
        big = [buffer(4 * 1024 * 1024) for _ in range(8)]  # 8 x 16 MiB
        names = [b.opengl_id for b in big]
        assert live() == baseline + 8

        class Cycle:  # one more, freed by a collection that runs on the worker
            pass
        cycle = Cycle()
        cycle.me, cycle.buffer = cycle, buffer()
        names.append(cycle.buffer.opengl_id)
        del cycle

        def drop():
            big.clear()
            gc.collect()
        worker = threading.Thread(target=drop)
        worker.start()
        for _ in range(5):  # the render thread keeps using the context meanwhile
            frame(window, (10, 20, 30, 255))
        worker.join()
        assert live() == baseline + 9 or live() == baseline  # queued names still count until deleted
        window.Begin()
        assert live() == baseline, (live(), baseline)
        assert not any(GL.glIsBuffer(n) for n in names)
        frame(window, (40, 50, 60, 255))
        print("ok")
        """
    )


# ------------------------------------------------------------------ 5: threads


def test_a_window_whose_thread_ended_is_usable_from_another_thread():
    assert_ok(
        """
        made = {}
        def create():
            made["window"] = rb.Window(16, 16, B.TYPE_EGL)
            frame(made["window"], (1, 2, 3, 255))
            made["buffer"] = buffer()
        worker = threading.Thread(target=create)
        worker.start()
        worker.join()
        window = made["window"]
        frame(window, (200, 100, 50, 255))
        made.pop("buffer").Bind  # still a live object on a usable context
        print("ok")
        """
    )


def test_a_window_in_use_on_a_live_thread_is_refused_with_the_thread_rule():
    assert_ok(
        """
        ready, finish = threading.Event(), threading.Event()
        made = {}
        def hold():
            made["window"] = rb.Window(16, 16, B.TYPE_EGL)
            made["window"].Begin()
            ready.set()
            finish.wait(30)
        worker = threading.Thread(target=hold)
        worker.start()
        ready.wait(30)
        window = made["window"]
        try:
            window.Begin()
        except RuntimeError as error:
            message = str(error)
        else:
            raise AssertionError("Begin() on a context current on another live thread succeeded")
        assert "in use on another thread" in message and "one thread at a time" in message, message
        assert f"thread {worker.ident}" in message, message
        assert "0x3002" not in message
        finish.set()
        worker.join()
        frame(window, (9, 8, 7, 255))  # free once that thread has ended
        print("ok")
        """
    )


# ------------------------------------------------------------------ 6: fork


@pytest.mark.parametrize("backend", ["egl", pytest.param("glfw", marks=needs_display)])
def test_a_forked_child_abandons_the_parents_windows_and_the_parent_is_unaffected(backend):
    out, _ = assert_ok(
        f"""
        window = rb.Window(16, 16, B.TYPE_EGL) if {backend!r} == "egl" else glfw_window(16, 16)
        frame(window, (10, 20, 30, 255))
        held = buffer()
        pid = os.fork()
        if pid == 0:
            outcomes = []
            # A GLFW window's own X requests would share the parent's X connection: refused too.
            x_requests = (window.EnableCursor, window.DisableCursor) if {backend!r} == "glfw" else ()
            for use in (window.Begin, held.Bind, lambda: rb.Window(16, 16, B.TYPE_EGL),
                        lambda: glfw_window(16, 16), *x_requests):
                try:
                    use()
                    outcomes.append("worked")
                except RuntimeError as error:
                    outcomes.append("spawn" in str(error) and "forkserver" in str(error))
            print("child", outcomes, flush=True)
            del window, held
            gc.collect()
            sys.exit(0)  # a normal exit: finalization and exit handlers run in the child
        deadline = time.monotonic() + 30
        while True:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            assert time.monotonic() < deadline, "the child hung"
            time.sleep(0.05)
        assert os.waitstatus_to_exitcode(status) == 0, status
        for i in range(5):
            frame(window, (i, 40, 50, 255))
        held.Bind()
        again = rb.Window(16, 16, B.TYPE_EGL) if {backend!r} == "egl" else glfw_window(16, 16)
        frame(again, (70, 80, 90, 255))
        print("ok")
        """
    )
    expected = [True] * (6 if backend == "glfw" else 4)
    assert f"child {expected}" in out


def test_a_child_forked_while_a_thread_ends_inside_egl_refuses_or_shows_nothing_at_once():
    # The thread that read the texture for its picture is ending (its records release the context,
    # libEGL tears its thread state down) when fork() runs: libEGL's locks may be held in the child.
    # Every path must refuse (or give None) before asking EGL anything; a child that hangs is killed.
    out, _ = assert_ok(
        """
        import renderer_draw as rd

        made = {}
        def make():
            made["window"] = rb.Window(8, 8, B.TYPE_EGL)
            made["texture"] = rd.Texture2D(np.zeros((4, 4), np.float32))
            made["target"] = rd.RenderTarget(4, 4)
        maker = threading.Thread(target=make)
        maker.start()
        maker.join()
        texture, target = made["texture"], made["target"]

        def refused(call):
            try:
                call()
            except RuntimeError as error:
                return "spawn" in str(error)
            return False

        def child():
            start = time.monotonic()
            shown = texture._repr_png_() is None and target._repr_png_() is None
            draws = [refused(call) for call in (target.read, texture.read, lambda: rd.RenderTarget(2, 2),
                                                 lambda: rd.clear(color=(0, 0, 0, 1)), rd.egl_devices,
                                                 lambda: target.__enter__())]
            ok = shown and all(draws)
            os._exit(0 if ok and time.monotonic() - start < 1.0 else 3 if ok else 1)

        outcomes = {}
        for attempt in range(60):
            worker = threading.Thread(target=texture._repr_png_)
            worker.start()
            time.sleep(attempt % 6 * 0.0005)
            pid = os.fork()
            if pid == 0:
                child()
            worker.join()
            deadline = time.monotonic() + 10
            while not (done := os.waitpid(pid, os.WNOHANG))[0]:
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    os.waitpid(pid, 0)
                    raise SystemExit("a forked child hung")
                time.sleep(0.01)
            code = os.waitstatus_to_exitcode(done[1])
            outcomes[code] = outcomes.get(code, 0) + 1
        print("outcomes", outcomes)
        assert set(outcomes) == {0}, outcomes
        print("ok")
        """,
        timeout=240,
    )


def test_multiprocessing_fork_children_fail_at_once_and_spawn_children_work(tmp_path):
    # From a file: 'spawn' children import the main script again.
    script = tmp_path / "start_methods.py"
    script.write_text(
        PRELUDE
        + textwrap.dedent(
            """
        import multiprocessing as mp

        def make_window(queue):
            try:
                window = rb.Window(8, 8, B.TYPE_EGL)
                window.SetClearColor([0, 1, 0, 1])
                window.Begin()
                queue.put(("rendered", pixel()))
            except RuntimeError as error:
                queue.put(("refused", str(error)))

        if __name__ == "__main__":
            window = rb.Window(16, 16, B.TYPE_EGL)
            for method in ("fork", "spawn"):
                context = mp.get_context(method)
                queue = context.Queue()
                child = context.Process(target=make_window, args=(queue,))
                child.start()
                print(method, queue.get(timeout=60), flush=True)
                child.join(30)
                assert child.exitcode == 0, (method, child.exitcode)
            frame(window, (1, 2, 3, 255))
            print("ok")
        """
        )
    )
    returncode, out, err = run_child(f"import runpy; runpy.run_path({str(script)!r}, run_name='__main__')", timeout=120)
    assert returncode == 0 and out.strip().endswith("ok"), out + err
    assert "fork ('refused'" in out and "'spawn'" in out
    assert "spawn ('rendered', [0, 255, 0, 255])" in out


# ------------------------------------------------------------------ 7: old contexts


@pytest.mark.parametrize("backend", ["TYPE_EGL", pytest.param("TYPE_GLFW", marks=needs_display)])
def test_a_context_below_3_3_is_refused_naming_the_version(backend):
    out, _ = assert_ok(
        f"""
        config = rb.WindowConfig()
        config.backend, config.width, config.height = B.{backend}, 16, 16
        config.gl_version_major, config.gl_version_minor = 3, 2
        try:
            rb.Window(config)
        except RuntimeError as error:
            print("refused:", error)
        print("ok")
        """,
        env={"MESA_GL_VERSION_OVERRIDE": "3.2"},
    )
    assert "refused:" in out and "OpenGL 3.2" in out and "3.3" in out, out


# ------------------------------------------------------------------ 8: GLFW once per process


@pytest.mark.slow
def test_many_glfw_windows_in_turn(private_xvfb):
    # The private server resets when its last client leaves (no -noreset), as a plain Xvfb does.
    _, display = private_xvfb
    assert_ok(
        """
        for i in range(150):  # a GLFW initialised per window failed after about 60 here
            window = glfw_window(16, 16)
            assert window.backend == B.TYPE_GLFW
            frame(window, (i, 0, 0, 255))
            del window
        automatic = rb.Window(rb.WindowConfig())
        assert automatic.backend == B.TYPE_GLFW
        print("ok")
        """,
        timeout=120,
        env={"DISPLAY": display},
    )


# ------------------------------------------------------------------ 9, 10: garbage collection and exit


@pytest.mark.parametrize("backend", ["egl", pytest.param("glfw", marks=needs_display)])
def test_windows_referenced_by_their_own_handlers_are_collected_with_their_objects(backend):
    assert_ok(
        f"""
        import weakref
        gc.disable()  # only the explicit collection below frees the cycles
        baseline = live()
        refs = []
        for i in range(20):
            window = rb.Window(16, 16, B.TYPE_EGL) if {backend!r} == "egl" else glfw_window(16, 16)
            objects = [buffer(), buffer()]
            def on_key(key, action, mods, window=window, objects=objects):
                if key == 256:
                    window.RequestClose()
            window.RegisterKeyboardCallback(on_key)
            refs.append(weakref.ref(window))
            del window, objects, on_key
        assert live() == baseline + 40
        gc.collect()
        assert [r() for r in refs] == [None] * 20
        assert live() == baseline, live()
        print("ok")
        """
    )


def test_a_daemon_thread_inside_a_handler_at_exit_does_not_crash():
    pytest.importorskip("renderer_test_support")
    # The interpreter shuts down while a daemon thread waits inside a handler; an object freed at shutdown
    # wakes the handler while the interpreter finalizes, when the interpreter ends any thread that asks for
    # the lock: that ending must pass through the handler without touching the interpreter.
    returncode, out, err = run_child(
        """
        import renderer_test_support as driver
        window = rb.Window(16, 16, B.TYPE_EGL)
        entered, shutting_down = threading.Barrier(2), threading.Event()
        def blocked(x, y):
            entered.wait(10)
            shutting_down.wait(60)
        window.RegisterMouseMoveCallback(blocked)
        threading.Thread(target=driver.deliver_mouse_move, args=(window, 1.0, 2.0), daemon=True).start()
        entered.wait(10)

        class WakesAtShutdown:  # keeps what it needs: module globals are cleared by then
            def __init__(self, event, sleep):
                self.event, self.sleep = event, sleep
            def __del__(self):
                self.event.set()
                self.sleep(3.0)  # releases the lock while the interpreter finalizes
        holder = WakesAtShutdown(shutting_down, time.sleep)
        print("ok", flush=True)
        """,
        timeout=60,
    )
    assert returncode == 0, err
    assert "Fatal Python error" not in err and out.strip() == "ok", err


# ------------------------------------------------------------------ 11: types not built from Python


def test_the_fast_method_type_cannot_be_instantiated():
    import renderer_bindings as rb

    for method in (rb.Program.SetInt, rb.Window.Begin):
        with pytest.raises(TypeError, match="cannot create"):
            type(method)()
        assert "SetInt" in rb.Program.SetInt.__doc__


# ------------------------------------------------------------------ 12: capabilities per context


def test_uniform_writes_follow_the_contexts_own_capabilities_not_the_loaders_flags():
    # glad's process-wide flag for OpenGL 4.1 is cleared and glUniform1i removed, as a later load from a
    # lower context would leave them: the program's own (4.x) context still writes without binding.
    assert_ok(
        """
        window = rb.Window(16, 16, B.TYPE_EGL)
        module = ctypes.CDLL(rb.__file__)
        ctypes.c_int.in_dll(module, "GLAD_GL_VERSION_4_1").value = 0
        for pointer in ("glad_glUniform1i", "glad_debug_glUniform1i"):  # calls go through the second
            ctypes.c_void_p.in_dll(module, pointer).value = None
        vertex = "#version 330 core\\nuniform int u;\\nvoid main() { gl_Position = vec4(float(u)); }\\n"
        fragment = "#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n"
        program = rb.Program("p", vertex, fragment)
        program.SetInt("u", 7)
        value = (ctypes.c_int * 1)()
        GL.glGetUniformiv(program.opengl_id, GL.glGetUniformLocation(program.opengl_id, "u"), value)
        assert value[0] == 7
        print("ok")
        """
    )


# ------------------------------------------------------------------ hostile displays


def display_files(number):
    return f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"


def server_alive(number):
    """Whether the X server that locked display `number` still runs (a killed one leaves its files)."""
    socket_path, lock_path = display_files(number)
    try:
        with open(lock_path) as lock:
            os.kill(int(lock.read().strip()), 0)
    except FileNotFoundError:
        return os.path.exists(socket_path)
    except (OSError, ValueError):
        return False
    return True


def forget_display(number):
    for path in display_files(number):
        with contextlib.suppress(FileNotFoundError):
            os.unlink(path)


def free_display_number():
    """An X display number whose TCP port and local socket are both free."""
    for number in range(60, 99):
        if server_alive(number):
            continue
        forget_display(number)
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", 6000 + number))
            except OSError:
                continue
        return number
    pytest.skip("no free X display number")


@pytest.fixture
def silent_display():
    """DISPLAY of a server that accepts connections and never answers."""
    number = free_display_number()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 6000 + number))
    listener.listen(16)
    yield f"127.0.0.1:{number}"
    listener.close()


def test_a_display_that_never_answers_falls_back_to_egl_once_or_is_refused_by_name(silent_display):
    started = time.monotonic()
    returncode, out, err = run_child(
        """
        for _ in range(2):
            window = rb.Window(rb.WindowConfig())
            print("automatic:", window.backend, flush=True)
            frame(window, (5, 6, 7, 255))
        try:
            glfw_window()
        except RuntimeError as error:
            print("explicit:", error)
        print("ok")
        """,
        timeout=60,
        env={"DISPLAY": silent_display, "RENDERER_DISPLAY_TIMEOUT": "1", "RENDERER_LOG_LEVEL": "warn"},
    )
    assert returncode == 0 and out.strip().endswith("ok"), out + err
    assert out.count("automatic: WindowBackend.TYPE_EGL") == 2
    assert f"explicit: cannot create a GLFW window: the X display '{silent_display}' did not answer within 1 s" in out
    assert err.count(silent_display) == 1, err  # one warning naming the display
    assert time.monotonic() - started < 30


def test_an_unreachable_display_falls_back_with_a_warning():
    number = free_display_number()
    returncode, out, err = run_child(
        """
        print(rb.Window(rb.WindowConfig()).backend)
        try:
            glfw_window()
        except RuntimeError as error:
            print("explicit:", error)
        print("ok")
        """,
        env={"DISPLAY": f":{number}"},
    )
    assert returncode == 0, err
    assert (
        "WindowBackend.TYPE_EGL" in out and f"explicit: cannot create a GLFW window: the X display ':{number}'" in out
    )
    assert f":{number}" in err and "headless EGL" in err


@pytest.fixture
def private_xvfb(request):
    """A fresh Xvfb of our own (arguments from the test's parameter), killed at the end."""
    if shutil.which("Xvfb") is None:
        pytest.skip("needs Xvfb")
    number = free_display_number()
    server = subprocess.Popen(
        ["Xvfb", f":{number}", "-screen", "0", "320x240x24", "-nolisten", "tcp", *getattr(request, "param", [])],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    deadline = time.monotonic() + 20
    while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
        if server.poll() is not None or time.monotonic() > deadline:
            server.kill()
            pytest.skip("Xvfb did not start")
        time.sleep(0.05)
    yield server, f":{number}"
    server.terminate()  # lets Xvfb remove its socket and lock
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
    forget_display(number)  # gone already, unless a test killed the server outright


@pytest.mark.parametrize("private_xvfb", [["-extension", "GLX"]], indirect=True)
def test_a_server_without_glx_still_gives_a_window(private_xvfb):
    _, display = private_xvfb
    out, _ = assert_ok(
        """
        window = rb.Window(rb.WindowConfig())
        print("backend:", window.backend)
        frame(window, (30, 60, 90, 255))
        print("ok")
        """,
        env={"DISPLAY": display},
    )
    assert "backend: WindowBackend.TYPE_" in out


@needs_display
def test_the_x_connection_watch_logs_which_libx11_path_it_uses():
    """libX11 1.7+ has XSetIOErrorExitHandler (looked up with dlsym), and a lost connection is survived;
    an older one ends the process, and says so."""
    out, err = assert_ok(
        """
        window = glfw_window(16, 16)
        frame(window, (1, 2, 3, 255))
        x11 = ctypes.CDLL("libX11.so.6")
        print("exit handler:", hasattr(x11, "XSetIOErrorExitHandler"))
        print("ok")
        """,
        env={"RENDERER_LOG_LEVEL": "debug"},
    )
    if "exit handler: True" in out:
        expected = "lost X connections are survived through libX11's XSetIOErrorExitHandler"
    else:
        expected = "a lost X connection still ends the process"
    assert [line for line in err.splitlines() if "X connection" in line][-1].endswith(expected), err


def test_a_lost_x_server_becomes_an_exception(private_xvfb):
    server, display = private_xvfb
    out, err = assert_ok(
        f"""
        window = glfw_window(32, 32)
        frame(window, (1, 2, 3, 255))
        headless = rb.Window(16, 16, B.TYPE_EGL)
        os.kill({server.pid}, 9)
        time.sleep(0.5)
        raised = None
        for _ in range(50):
            try:
                window.Begin()
                window.End()
            except RuntimeError as error:
                raised = str(error)
                break
        assert raised is not None and "connection to the X server was lost" in raised, raised
        frame(headless, (4, 5, 6, 255))  # the rest of the process carries on
        print("ok")
        """,
        env={"DISPLAY": display},
    )


@needs_display
def test_an_x_error_becomes_an_exception():
    if shutil.which("xdotool") is None:
        pytest.skip("needs xdotool")
    assert_ok(
        """
        import subprocess
        title = f"doomed-{os.getpid()}"
        window = glfw_window(40, 30, title)
        found = []
        deadline = time.monotonic() + 20
        while not found and time.monotonic() < deadline:
            window.Begin(); window.End()
            found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True,
                                   text=True).stdout.split()
        # Another client destroys the window under GLFW: its next requests fail with BadWindow.
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        other = x11.XOpenDisplay(None)
        x11.XDestroyWindow(other, int(found[0]))
        x11.XSync(other, 0)
        raised = None
        for _ in range(50):
            try:
                window.Begin(); window.End()
            except RuntimeError as error:
                raised = str(error)
                break
        assert raised is not None and "X error" in raised, raised
        print("ok")
        """
    )


@pytest.mark.parametrize("backend", ["TYPE_EGL", pytest.param("TYPE_GLFW", marks=needs_display)])
def test_titles_are_capped(backend):
    assert_ok(
        f"""
        config = rb.WindowConfig()
        config.backend, config.width, config.height = B.{backend}, 16, 16
        config.title = "t" * 4096
        frame(rb.Window(config), (1, 1, 1, 255))
        config.title = "é" * 2049  # 4098 bytes
        try:
            rb.Window(config)
        except ValueError as error:
            assert "4098 bytes" in str(error) and "4096" in str(error), error
        else:
            raise AssertionError("a 4098-byte title was accepted")
        config.title = "x" * (20 << 20)  # larger than the X server's largest request
        try:
            rb.Window(config)
        except ValueError:
            pass
        print("ok")
        """
    )


# ------------------------------------------------------------------ making a context current without a frame


def test_make_current_and_current_switch_without_clearing_and_put_back_what_was_current():
    assert_ok(
        """
        import renderer_draw as rd
        from foreign_gl import ForeignEglContext
        first = rb.Window(16, 16, B.TYPE_EGL)
        second = rb.Window(16, 16, B.TYPE_EGL)
        frame(first, (10, 20, 30, 255))
        frame(second, (40, 50, 60, 255))
        rd.make_current(first)
        assert pixel() == [10, 20, 30, 255]  # made current, not cleared
        with rd.current(second) as window:
            assert window is second and pixel() == [40, 50, 60, 255]
        assert pixel() == [10, 20, 30, 255]  # the first one is current again
        foreign = ForeignEglContext()
        foreign.make_current()
        GL.glClearColor(0, 0, 1, 1)
        GL.glClear(GL.GL_COLOR_BUFFER_BIT)
        with rd.current(first):
            assert pixel() == [10, 20, 30, 255]
        assert foreign.is_current() and pixel() == [0, 0, 255, 255]  # another library's context is put back
        try:
            rd.current(42)
        except TypeError:
            pass
        else:
            raise AssertionError("current() took a non-window")
        print("ok")
        """
    )


def test_no_current_context_message_says_what_to_do():
    out, _ = assert_ok(
        """
        import renderer_draw as rd
        layout = rb.BufferLayout([["v", rb.ElementType.FLOAT_1, False]])
        def attempt():
            try:
                rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(4, np.float32))
            except RuntimeError as error:
                return str(error)
        print("none:", attempt())
        kept = rb.Window(16, 16, B.TYPE_EGL)
        current = rb.Window(16, 16, B.TYPE_EGL)
        del current  # the window that was current goes
        gc.collect()
        print("kept:", attempt())
        rd.make_current(kept)
        assert attempt() is None
        print("ok")
        """
    )
    assert "none: no current OpenGL context: create a Window first" in out
    kept = out.split("kept: ")[1].splitlines()[0]
    assert "no current OpenGL context" in kept and "1 Window exists" in kept
    assert "call Begin() or renderer_draw.make_current(window) on one" in kept and "create a Window" not in kept


# ------------------------------------------------------------------ the display probe's time limit


def test_a_name_lookup_that_gets_no_answer_is_bounded_by_the_time_out_and_named(tmp_path):
    # A private mount namespace whose resolv.conf names a name server the child itself holds silent.
    if shutil.which("unshare") is None or os.geteuid() != 0:
        pytest.skip("needs unshare and root for a private mount namespace")
    if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
        pytest.skip("no private mount namespace here")
    resolv = tmp_path / "resolv.conf"
    resolv.write_text("nameserver 127.0.0.2\noptions timeout:5 attempts:2\n")
    code = PRELUDE + textwrap.dedent(
        """
        import socket
        silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        silent.bind(("127.0.0.2", 53))  # takes the questions, never answers
        started = time.monotonic()
        try:
            rb.Window(16, 16, B.TYPE_GLFW)
        except RuntimeError as error:
            print(error)
        print(round(time.monotonic() - started, 1))
        """
    )
    environment = {
        **os.environ,
        "DISPLAY": "renderer-probe.example.invalid.:0",
        "RENDERER_DISPLAY_TIMEOUT": "1",
        "PYTHONPATH": os.pathsep.join(path for path in sys.path if path),
        "PYOPENGL_PLATFORM": "egl",
    }
    command = ["unshare", "--mount", "sh", "-c", f'mount --bind "{resolv}" /etc/resolv.conf && exec "$0" "$@"']
    result = subprocess.run(
        [*command, sys.executable, "-c", code], capture_output=True, text=True, env=environment, timeout=60
    )
    assert result.returncode == 0, result.stderr[-2000:]
    message, seconds = result.stdout.splitlines()[-2:]
    assert "did not answer within 1 s" in message, message
    assert "name lookup of 'renderer-probe.example.invalid.' got no answer in time" in message, message
    assert float(seconds) < 3, seconds


@pytest.mark.parametrize("seconds", ["4294968", "2147484", "1e300"])
def test_a_time_out_past_2_to_the_31_milliseconds_waits_instead_of_wrapping(silent_display, seconds):
    # 49.7 and 24.9 days once wrapped to a short or an endless wait, and 1e300 s overflowed the clock:
    # the probe must still be waiting seconds after it began (the child is stopped then).
    code = PRELUDE + textwrap.dedent(
        """
        print("probing", flush=True)
        try:
            rb.Window(16, 16, B.TYPE_GLFW)
        except RuntimeError as error:
            print(error, flush=True)
        """
    )
    environment = {
        **os.environ,
        "DISPLAY": silent_display,
        "RENDERER_DISPLAY_TIMEOUT": seconds,
        "PYTHONPATH": os.pathsep.join(path for path in sys.path if path),
        "PYOPENGL_PLATFORM": "egl",
    }
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True, env=environment)
    try:
        assert child.stdout.readline().strip() == "probing"
        time.sleep(2.5)
        assert child.poll() is None, child.stdout.read()
    finally:
        child.kill()
        child.wait()

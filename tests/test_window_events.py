"""Window event handlers: registration, delivery, the interpreter lock, exceptions and lifetimes (window area).

Headless tests deliver events through renderer_test_support (a test-only module built beside renderer_bindings
when RENDERER_BUILD_TEST_SUPPORT is on) to EGL windows; they skip when it is not importable. The GLFW tests send
real X events with xdotool and run under xvfb-run; they skip without a display.
"""

import ctypes
import gc
import itertools
import os
import shutil
import subprocess
import sys
import time
import weakref

import pytest

import renderer_bindings as rb
import zentrova
from conftest import headless_window, run_isolated, run_python

REGISTER = [
    "RegisterKeyboardCallback",
    "RegisterMouseButtonCallback",
    "RegisterMouseMoveCallback",
    "RegisterScrollCallback",
    "RegisterResizeCallback",
]


# ------------------------------------------------------------------ registration (no events needed)


@pytest.fixture(scope="module")
def window():
    """A headless window of this module's own, so delivered resizes never touch the session window."""
    window = headless_window(16)
    yield window
    del window
    gc.collect()


@pytest.fixture
def events(window):
    """The module's window with no handlers before and after the test."""
    for name in REGISTER:
        getattr(window, name)(None)
    yield window
    for name in REGISTER:
        getattr(window, name)(None)


@pytest.mark.parametrize("name", REGISTER)
@pytest.mark.parametrize("not_callable", [5, "print", [print], object()], ids=repr)
def test_registering_a_non_callable_raises_type_error(events, name, not_callable):
    with pytest.raises(TypeError):
        getattr(events, name)(not_callable)


@pytest.mark.parametrize("name", REGISTER)
def test_register_methods_take_one_positional_handler(events, name):
    register = getattr(events, name)
    assert register(None) is None
    assert register(lambda *args: None) is None
    with pytest.raises(TypeError):
        register()
    with pytest.raises(TypeError):
        register(handler=lambda *args: None)


@pytest.mark.parametrize(
    "name, shown",
    [
        ("RegisterKeyboardCallback", "Callable[[int, int, int], None]"),
        ("RegisterMouseButtonCallback", "Callable[[int, int, float, float], None]"),
        ("RegisterMouseMoveCallback", "Callable[[float, float], None]"),
        ("RegisterScrollCallback", "Callable[[float, float], None]"),
        ("RegisterResizeCallback", "Callable[[int, int], None]"),
    ],
)
def test_signatures_show_the_handler_type(name, shown):
    assert f"arg0: {shown}" in getattr(rb.Window, name).__doc__


# ------------------------------------------------------------------ delivery through the test driver


@pytest.fixture
def driver():
    return pytest.importorskip("renderer_test_support", reason="renderer_test_support is not built")


class Recorder:
    def __init__(self):
        self.calls = []

    def __call__(self, *args):
        self.calls.append(args)


# (register, deliver, delivered values, what the handler receives)
DELIVERIES = [
    ("RegisterKeyboardCallback", "deliver_key", (65, 1, 0x0003), (65, 1, 3)),
    ("RegisterKeyboardCallback", "deliver_key", (-1, 2, -(2**31)), (-1, 2, -(2**31))),
    ("RegisterMouseButtonCallback", "deliver_mouse_button", (1, 0, 2.5, -3.25), (1, 0, 2.5, -3.25)),
    ("RegisterMouseMoveCallback", "deliver_mouse_move", (10.5, 1e300), (10.5, 1e300)),
    ("RegisterScrollCallback", "deliver_scroll", (0, -1.5), (0.0, -1.5)),
    ("RegisterResizeCallback", "deliver_resize", (300, 200), (300, 200)),
]


@pytest.mark.parametrize("register, deliver, sent, received", DELIVERIES)
@pytest.mark.parametrize("on_thread", [False, True], ids=["caller", "thread"])
def test_handlers_receive_plain_ints_and_floats(driver, events, register, deliver, sent, received, on_thread):
    recorder = Recorder()
    getattr(events, register)(recorder)
    getattr(driver, deliver)(events, *sent, on_thread=on_thread)
    assert recorder.calls == [received]
    assert [type(v) for v in recorder.calls[0]] == [type(v) for v in received]  # never enumeration members


def test_a_delivered_resize_updates_the_window_size(driver):
    window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
    seen = []
    window.RegisterResizeCallback(lambda width, height: seen.append((width, height, window.width, window.height)))
    driver.deliver_resize(window, 40, 30)
    assert seen == [(40, 30, 40, 30)] and (window.width, window.height) == (40, 30)


def test_values_are_compared_with_the_enumerations(driver, events):
    seen = []
    events.RegisterKeyboardCallback(
        lambda key, action, mods: seen.append(key == rb.Keys.KEY_ESCAPE and action == rb.KeyAction.PRESSED)
    )
    driver.deliver_key(events, 256, 1, 0)
    driver.deliver_key(events, 256, 0, 0)
    assert seen == [True, False]


def test_return_values_are_ignored(driver, events):
    events.RegisterResizeCallback(lambda width, height: 42)
    events.RegisterScrollCallback(lambda x, y: object())
    driver.deliver_resize(events, 16, 16)
    driver.deliver_scroll(events, 0.0, 1.0)


def test_a_new_registration_replaces_the_old_and_none_unregisters(driver, events):
    first, second = Recorder(), Recorder()
    events.RegisterMouseMoveCallback(first)
    events.RegisterMouseMoveCallback(second)
    driver.deliver_mouse_move(events, 1.0, 2.0)
    events.RegisterMouseMoveCallback(None)
    driver.deliver_mouse_move(events, 3.0, 4.0)
    assert first.calls == [] and second.calls == [(1.0, 2.0)]


def test_a_handler_may_unregister_or_replace_itself_while_it_runs(driver, events):
    calls = []

    def once(*args):
        events.RegisterKeyboardCallback(None)
        gc.collect()
        calls.append(args)

    events.RegisterKeyboardCallback(once)
    del once
    driver.deliver_key(events, 65, 1, 0)
    driver.deliver_key(events, 66, 1, 0)
    assert calls == [(65, 1, 0)]


@pytest.mark.parametrize("on_thread", [False, True], ids=["caller", "thread"])
def test_a_handler_exception_is_raised_by_the_delivering_call(driver, events, on_thread):
    error = ValueError("bad key")

    def fail(key, action, mods):
        raise error

    events.RegisterKeyboardCallback(fail)
    with pytest.raises(ValueError) as raised:
        driver.deliver_key(events, 65, 1, 0, on_thread=on_thread)
    assert raised.value is error
    # The window stays usable: frames, a new handler, further events.
    recorder = Recorder()
    events.RegisterKeyboardCallback(recorder)
    driver.deliver_key(events, 66, 1, 0, on_thread=on_thread)
    events.Begin()
    events.End()
    assert recorder.calls == [(66, 1, 0)]


def test_a_handler_with_the_wrong_arity_raises_its_own_type_error(driver, events):
    events.RegisterMouseMoveCallback(lambda x: None)
    with pytest.raises(TypeError):
        driver.deliver_mouse_move(events, 1.0, 2.0)


# ------------------------------------------------------------------ lifetimes


def test_the_handler_holds_the_only_reference_to_a_dropped_lambda(driver, events):
    calls = []
    handler = lambda *args: calls.append(args)  # noqa: E731
    before = sys.getrefcount(handler)
    events.RegisterScrollCallback(handler)
    assert sys.getrefcount(handler) == before + 1  # exactly one strong reference, in the renderer's copy
    alive = weakref.ref(handler)
    del handler
    gc.collect()
    assert alive() is not None
    driver.deliver_scroll(events, 0.0, 2.0)
    assert calls == [(0.0, 2.0)]
    events.RegisterScrollCallback(None)
    assert alive() is None


def test_destroying_the_window_releases_its_handlers():
    window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
    handler = lambda *args: None  # noqa: E731
    alive = weakref.ref(handler)
    for name in REGISTER:
        getattr(window, name)(handler)
    del handler
    gc.collect()
    assert alive() is not None
    del window
    gc.collect()
    assert alive() is None


# ------------------------------------------------------------------ forwarding to an InputManager


def test_manager_methods_registered_as_handlers(driver, events):
    manager = rb.InputManager()
    events.RegisterMouseButtonCallback(manager.CallbackMouseButton)
    events.RegisterMouseMoveCallback(manager.CallbackMouseMove)
    events.RegisterScrollCallback(manager.CallbackScroll)
    # Bound at definition: the `del manager` below would empty a closure cell.
    events.RegisterKeyboardCallback(lambda key, action, mods, target=manager: target.CallbackKey(key, action))

    driver.deliver_key(events, rb.Keys.KEY_SPACE, rb.KeyAction.PRESSED, 0)
    driver.deliver_mouse_button(events, rb.Mouse.BUTTON_MIDDLE, rb.ButtonAction.BUTTON_PRESSED, 7.5, 8.5)
    driver.deliver_mouse_move(events, 9.0, 10.0, on_thread=True)
    driver.deliver_scroll(events, 0.0, 1.0)
    driver.deliver_scroll(events, 0.0, 2.0, on_thread=True)

    assert manager.IsKeyDown(rb.Keys.KEY_SPACE) and manager.IsMouseDown(rb.Mouse.BUTTON_MIDDLE)
    assert manager.GetCursorPosition() == zentrova.Vector2f(9, 10)
    assert (manager.GetScrollOffY(), manager.GetScrollAccumY()) == (2.0, 3.0)

    # The bound method keeps its manager alive after the script lets go of it, until it is unregistered.
    alive = weakref.ref(manager)
    del manager
    gc.collect()
    driver.deliver_mouse_move(events, 1.0, 1.0)
    assert alive() is not None and alive().GetCursorPosition() == zentrova.Vector2f(1, 1)
    for name in REGISTER:
        getattr(events, name)(None)
    gc.collect()
    assert alive() is None


def test_manager_callback_key_takes_one_value_less_than_the_keyboard_delivers(driver, events):
    manager = rb.InputManager()
    events.RegisterKeyboardCallback(manager.CallbackKey)
    with pytest.raises(TypeError):
        driver.deliver_key(events, 65, 1, 0)
    assert not manager.IsKeyDown(65)


# ------------------------------------------------------------------ handlers on a renderer thread


def test_a_handler_on_a_renderer_thread_takes_the_interpreter_lock(driver):
    # Run apart: a handler running without the lock could take the interpreter down.
    out = run_isolated(
        """
        import ctypes, threading
        import renderer_bindings as rb
        import renderer_test_support as driver

        window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        manager = rb.InputManager()
        main = threading.get_ident()
        seen = []

        def handler(x, y):
            seen.append((threading.get_ident() != main, ctypes.pythonapi.PyGILState_Check(), [x] * 100))
            manager.CallbackMouseMove(x, y)

        window.RegisterMouseMoveCallback(handler)

        # A Python thread competes for the lock the whole time.
        stop = threading.Event()
        spins = [0]
        def spin():
            while not stop.is_set():
                spins[0] += 1
                sum(range(200))
        competitor = threading.Thread(target=spin)
        competitor.start()
        try:
            for i in range(300):
                driver.deliver_mouse_move(window, float(i), float(-i), on_thread=True)
        finally:
            stop.set()
            competitor.join()

        assert len(seen) == 300
        assert all(other and held == 1 and len(big) == 100 for other, held, big in seen)
        assert manager.GetCursorPosition().x == 299.0 and spins[0] > 0
        print("ok")
        """
    )
    assert out.strip() == "ok"


# ------------------------------------------------------------------ real events on a GLFW window

needs_xdotool = pytest.mark.skipif(
    not os.environ.get("DISPLAY") or shutil.which("xdotool") is None,
    reason="needs an X display and xdotool (run under xvfb-run)",
)

_titles = itertools.count()


def xdotool(*args, check=True, timeout=10):
    return subprocess.run(
        ["xdotool", *map(str, args)], check=check, capture_output=True, text=True, timeout=timeout
    ).stdout


def pump(window, done, timeout=10.0, retry=None, retry_every=1.0):
    """Runs frames until done() holds; calls retry() now and then (focus and pointer can lag under Xvfb)."""
    deadline = time.monotonic() + timeout
    next_retry = time.monotonic() + retry_every
    while time.monotonic() < deadline:
        window.Begin()
        window.End()
        if done():
            return True
        if retry is not None and time.monotonic() >= next_retry:
            retry()
            next_retry = time.monotonic() + retry_every
        time.sleep(0.01)
    return False


@pytest.fixture(scope="module")
def x_server():
    """One X connection held across the GLFW tests: Xvfb resets when its last client leaves, and refuses
    connections for a moment while it does (between two windows, or two xdotool runs)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        pytest.skip("cannot connect to the X server")
    yield
    xlib.XCloseDisplay(display)


def open_x_window(width=160, height=120):
    """A GLFW window with a title of its own, and its X window id."""
    config = rb.WindowConfig()
    config.title = f"renderer-events-{os.getpid()}-{next(_titles)}"
    config.width, config.height = width, height
    config.backend = rb.WindowBackend.TYPE_GLFW
    try:
        window = rb.Window(config)
    except RuntimeError as error:
        pytest.skip(f"no GLFW window here: {error}")
    found = []

    def find():
        found[:] = xdotool("search", "--name", f"^{config.title}$", check=False).split()
        return bool(found)

    assert pump(window, find), "the GLFW window never appeared on the X server"
    return window, found[0]


def focus(window, x_id):
    xdotool("windowfocus", "--sync", x_id, check=False, timeout=5)
    window.Begin()
    window.End()


@pytest.fixture
def x_window(x_server):
    window, x_id = open_x_window()
    focus(window, x_id)
    yield window, x_id
    for name in REGISTER:
        getattr(window, name)(None)
    del window
    gc.collect()


@needs_xdotool
def test_real_key_and_mouse_events_reach_the_handlers_and_the_manager(x_window):
    window, x_id = x_window
    manager = rb.InputManager()
    keys, moves, buttons, scrolls, sizes = [], [], [], [], []

    def on_key(key, action, mods):
        keys.append((key, action))
        manager.CallbackKey(key, action)

    def on_move(x, y):
        moves.append((x, y))
        manager.CallbackMouseMove(x, y)

    window.RegisterKeyboardCallback(on_key)
    window.RegisterMouseMoveCallback(on_move)
    window.RegisterMouseButtonCallback(lambda *event: (buttons.append(event), manager.CallbackMouseButton(*event)))
    window.RegisterScrollCallback(lambda x, y: (scrolls.append((x, y)), manager.CallbackScroll(x, y)))
    window.RegisterResizeCallback(lambda width, height: sizes.append((width, height)))

    def move():
        xdotool("mousemove", "--window", x_id, 5, 6)
        xdotool("mousemove", "--window", x_id, 30, 40)

    move()
    assert pump(window, lambda: moves and moves[-1] == (30.0, 40.0), retry=move), f"moves: {moves}"
    assert manager.GetCursorPosition() == zentrova.Vector2f(30, 40)

    def press():
        focus(window, x_id)
        xdotool("keydown", "a")

    try:
        press()
        assert pump(window, lambda: (rb.Keys.KEY_A, rb.KeyAction.PRESSED) in keys, retry=press), f"keys: {keys}"
        assert manager.IsKeyDown(rb.Keys.KEY_A)
    finally:
        xdotool("keyup", "a")
    assert pump(window, lambda: keys[-1] == (rb.Keys.KEY_A, rb.KeyAction.RELEASED)), f"keys: {keys}"
    assert not manager.IsKeyDown(rb.Keys.KEY_A)

    try:
        xdotool("mousedown", 1)
        assert pump(window, lambda: buttons), "no mouse button event"
        assert buttons[0] == (rb.Mouse.BUTTON_LEFT, rb.ButtonAction.BUTTON_PRESSED, 30.0, 40.0)
        assert manager.IsMouseDown(rb.Mouse.BUTTON_LEFT)
    finally:
        xdotool("mouseup", 1)
    assert pump(window, lambda: len(buttons) == 2) and not manager.IsMouseDown(rb.Mouse.BUTTON_LEFT)

    xdotool("click", 4)  # X's wheel-up button
    assert pump(window, lambda: scrolls), "no scroll event"
    assert scrolls[0] == (0.0, 1.0) and manager.GetScrollAccumY() == 1.0

    xdotool("windowsize", x_id, 200, 150)
    assert pump(window, lambda: sizes and sizes[-1] == (200, 150)), f"sizes: {sizes}"
    assert (window.width, window.height) == (200, 150)


@needs_xdotool
def test_manager_methods_take_real_events(x_window):
    window, x_id = x_window
    manager = rb.InputManager()
    window.RegisterMouseMoveCallback(manager.CallbackMouseMove)

    def move():
        xdotool("mousemove", "--window", x_id, 8, 9)
        xdotool("mousemove", "--window", x_id, 50, 60)

    move()
    assert pump(window, lambda: manager.GetCursorPosition() == zentrova.Vector2f(50, 60), retry=move)


@needs_xdotool
def test_a_handler_exception_leaves_begin_and_the_window_stays_usable(x_window):
    window, x_id = x_window
    error = ValueError("handler failed")
    failures = []

    def fail(x, y):
        failures.append((x, y))
        raise error

    window.RegisterMouseMoveCallback(fail)

    def move():
        xdotool("mousemove", "--window", x_id, 11, 12)
        xdotool("mousemove", "--window", x_id, 70, 20)

    move()
    with pytest.raises(ValueError) as raised:
        pump(window, lambda: False, retry=move)
    assert raised.value is error
    assert len(failures) == 1  # the rest of that batch of events was dropped

    window.End()
    moves = []
    window.RegisterMouseMoveCallback(lambda x, y: moves.append((x, y)))

    def move_again():
        xdotool("mousemove", "--window", x_id, 13, 14)
        xdotool("mousemove", "--window", x_id, 40, 30)

    move_again()
    assert pump(window, lambda: moves and moves[-1] == (40.0, 30.0), retry=move_again), f"moves: {moves}"
    assert window.active


@needs_xdotool
def test_begin_inside_a_handler_draws_without_polling_again(x_window):
    window, x_id = x_window
    depth, seen = [0], []

    def on_move(x, y):
        depth[0] += 1
        seen.append(depth[0])
        window.Begin()  # e.g. a redraw from a handler
        window.End()
        depth[0] -= 1

    window.RegisterMouseMoveCallback(on_move)

    def move():
        xdotool("mousemove", "--window", x_id, 15, 16)
        xdotool("mousemove", "--window", x_id, 25, 26)

    move()
    assert pump(window, lambda: len(seen) >= 2, retry=move)
    assert set(seen) == {1}  # handlers never nest


@needs_xdotool
def test_failures_and_closes_in_another_windows_handler_during_begin(x_server):
    # Run apart: destroying a GLFW window from inside a GLFW callback used to crash the process.
    out = run_isolated(
        """
        import gc, subprocess, time
        import renderer_bindings as rb

        def xdotool(*args):
            return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=10).stdout

        def open_window(title):
            config = rb.WindowConfig()
            config.title, config.width, config.height = title, 120, 90
            config.backend = rb.WindowBackend.TYPE_GLFW
            window = rb.Window(config)
            for _ in range(500):
                window.Begin(); window.End()
                found = xdotool("search", "--name", "^" + title + "$").split()
                if found:
                    return window, found[0]
                time.sleep(0.01)
            raise SystemExit("window never appeared")

        def until(action, done, what):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                if done():
                    return
                action()
                time.sleep(0.05)
            raise SystemExit("timed out: " + what)

        pid = __import__("os").getpid()
        polling, _ = open_window(f"poller-{pid}")
        other, other_id = open_window(f"other-{pid}")

        # 1. A failure in the other window's handler leaves the Begin() that polled it.
        error = ValueError("from the other window")
        def fail(x, y):
            raise error
        other.RegisterMouseMoveCallback(fail)
        raised = []
        def poll_once():
            xdotool("mousemove", "--window", other_id, 3, 4)
            xdotool("mousemove", "--window", other_id, 20 + len(raised), 30)
            try:
                polling.Begin()
                polling.End()
            except ValueError as caught:
                raised.append(caught)
        until(poll_once, lambda: raised, "the failure never left polling.Begin()")
        assert raised[0] is error
        other.RegisterMouseMoveCallback(None)
        other.Begin()  # nothing left over for the other window
        other.End()

        # 2. The other window's handler drops the last reference to it during polling.Begin().
        holder = {"window": other}
        del other
        dropped = []
        def drop(x, y):
            holder.pop("window", None)
            gc.collect()
            dropped.append(True)
        holder["window"].RegisterMouseMoveCallback(drop)
        def poll_for_drop():
            xdotool("mousemove", "--window", other_id, 5, 6)
            xdotool("mousemove", "--window", other_id, 40, 50)
            polling.Begin()
            polling.End()
        until(poll_for_drop, lambda: dropped, "the handler never ran")
        for _ in range(20):
            polling.Begin()
            polling.End()
        assert xdotool("search", "--name", f"^other-{pid}$").split() == []  # destroyed after the poll
        print("ok")
        """
    )
    assert out.strip() == "ok"


def test_the_module_logs_which_interpreter_finalizing_check_it_was_built_with():
    """CPython 3.11 and 3.12 only have the private _Py_IsFinalizing; 3.13 made it public as Py_IsFinalizing."""
    result = run_python("import renderer_bindings", env={"RENDERER_LOG_LEVEL": "debug"})
    expected = "_Py_IsFinalizing (private" if sys.version_info < (3, 13) else "Py_IsFinalizing (public"
    assert result.returncode == 0 and f"interpreter-finalizing check: {expected}" in result.stderr, result.stderr

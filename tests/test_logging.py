"""The library's log records in Python's logging (logger "renderer_bindings", a child per area), its
fallbacks as warnings, and standard error exactly as before for a script that configures neither. Each case
runs in a child: logging's configuration and the library's logger belong to the process."""

import re
import textwrap

import pytest

from conftest import run_python

PRELUDE = """
import logging, sys, warnings
import renderer_bindings as rb
import renderer_draw as rd

records = []

class Keep(logging.Handler):
    def emit(self, record):
        records.append((record.name, record.levelname, record.getMessage()))

def headless():
    window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
    window.Begin()
    return window

def bad_shader():  # a real fault: the driver's compiler refuses the source, and the library logs why
    return rb.Shader("bad", rb.ShaderType.VERTEX, "not glsl at all")

def automatic_window():  # DISPLAY names a display nobody serves: the window falls back to EGL
    return rb.Window(8, 8, rb.WindowBackend.TYPE_NONE)
"""
DEAD_DISPLAY = {"DISPLAY": ":4242", "WAYLAND_DISPLAY": None, "RENDERER_LOG_LEVEL": None}
LINE = r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[core\] \[LEVEL\] "  # as spdlog's pattern writes it


def run(code, env=None):
    result = run_python(PRELUDE + textwrap.dedent(code), env={**DEAD_DISPLAY, **(env or {})}, timeout=60)
    assert result.returncode == 0, result.stderr[-3000:]
    return result


def test_a_handler_attached_after_import_gets_the_records_of_real_faults_and_stderr_stays_quiet():
    result = run(
        """
        logging.getLogger("renderer_bindings").addHandler(Keep())
        window = headless()
        bad_shader()
        automatic_window()
        for record in records:
            print(*record, sep="|")
        """
    )
    lines = result.stdout.splitlines()
    assert any(
        re.fullmatch(r"renderer_bindings\.gl\|ERROR\|Shader 'bad' \(VERTEX\) failed to compile:.*", line)
        for line in lines
    ), lines
    assert any(
        re.fullmatch(
            r"renderer_bindings\.fallback\|WARNING\|no GLFW window \(.*\): using the headless EGL back-end", line
        )
        for line in lines
    ), lines
    assert "[core]" not in result.stderr


def test_a_level_set_after_import_takes_effect_at_once():
    result = run(
        """
        logger = logging.getLogger("renderer_bindings")
        logger.addHandler(Keep())
        logger.setLevel(logging.DEBUG)
        first = headless()
        debug_seen = any(level == "DEBUG" for _, level, _ in records)
        records.clear()
        logger.setLevel(logging.ERROR)
        second = headless()
        bad_shader()
        print(debug_seen, sorted({level for _, level, _ in records}))
        """
    )
    assert result.stdout.strip().splitlines()[-1] == "True ['ERROR']"


def test_without_python_configuration_stderr_is_as_before():
    result = run("window = headless()\nbad_shader()\n")
    assert re.search(LINE.replace("LEVEL", "error") + r"Shader 'bad' \(VERTEX\) failed to compile:", result.stderr)


@pytest.mark.parametrize(
    "silence",
    [
        'logging.getLogger("renderer_bindings").setLevel(logging.CRITICAL)',
        'logging.getLogger("renderer_bindings.gl").setLevel(logging.CRITICAL)',
        'logging.getLogger("renderer_bindings").addHandler(logging.NullHandler())',
    ],
)
def test_a_user_who_silences_the_logger_sees_nothing_on_stderr(silence):
    result = run(f"{silence}\nwindow = headless()\nbad_shader()\n")
    assert result.stderr == ""


@pytest.mark.parametrize(
    "level, shown, hidden",
    [("off", [], ["error"]), ("error", ["error"], ["debug"]), ("debug", ["debug", "error"], [])],
)
def test_renderer_log_level_still_filters_stderr_without_python_configuration(level, shown, hidden):
    result = run("window = headless()\nbad_shader()\n", env={"RENDERER_LOG_LEVEL": level})
    for name in shown:
        assert f"[core] [{name}]" in result.stderr, result.stderr
    for name in hidden:
        assert f"[core] [{name}]" not in result.stderr, result.stderr


def test_basic_config_at_debug_shows_every_area_through_logging():
    result = run(
        """
        logging.basicConfig(level=logging.DEBUG, format="%(name)s %(levelname)s %(message)s", stream=sys.stdout)
        logging.getLogger("renderer_bindings").setLevel(logging.DEBUG)
        window = headless()
        bad_shader()
        """
    )
    assert "renderer_bindings.gl DEBUG" in result.stdout and "renderer_bindings.gl ERROR Shader 'bad'" in result.stdout
    assert "[core]" not in result.stderr


def test_a_window_fallback_is_a_warning_pytest_catches():
    run(
        """
        import pytest
        with pytest.warns(rd.FallbackWarning, match="using the headless EGL back-end"):
            window = automatic_window()
        assert window.backend == rb.WindowBackend.TYPE_EGL
        assert issubclass(rd.FallbackWarning, rd.RendererWarning) and issubclass(rd.FallbackWarning, UserWarning)
        """
    )


def test_a_window_fallback_raises_under_warnings_as_errors():
    result = run(
        """
        warnings.simplefilter("error", rd.FallbackWarning)
        try:
            window = automatic_window()
            print("no warning")
        except rd.FallbackWarning as warning:
            print("raised:", warning)
        """
    )
    assert result.stdout.startswith("raised: no GLFW window"), result.stdout


def test_records_at_exit_neither_hang_nor_fail_the_exit():
    # A handler and a level configured, objects left to the interpreter's end, and a thread that logs.
    result = run(
        """
        import threading
        logging.basicConfig(level=logging.DEBUG, stream=sys.stdout)
        logging.getLogger("renderer_bindings").setLevel(logging.DEBUG)
        windows = [headless() for _ in range(2)]
        shaders = [bad_shader() for _ in range(3)]

        def other_thread():
            try:
                rb.Window(8, 8, rb.WindowBackend.TYPE_EGL).Begin()
            except RuntimeError:
                pass

        threading.Thread(target=other_thread, daemon=True).start()
        print("done")
        """
    )
    assert "done" in result.stdout

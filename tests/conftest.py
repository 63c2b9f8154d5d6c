"""Shared fixtures: a headless EGL window for GL tests, and the system GL for reading state back."""

import os
import subprocess
import sys
import textwrap
from pathlib import Path

# PyOpenGL resolves GL entry points through EGL/GLVND, which dispatches to
# whichever context is current, EGL or GLX alike.
os.environ.setdefault("PYOPENGL_PLATFORM", "egl")

# The tables and helpers several test files share (tests/support) import as top-level modules; run_python's
# children inherit the path. No test module imports another.
sys.path.insert(0, str(Path(__file__).resolve().parent / "support"))

import pytest

import renderer_bindings as rb


def headless_window(size):
    """A size x size headless window; the test skips cleanly where no EGL context can be made."""
    try:
        return rb.Window(size, size, rb.WindowBackend.TYPE_EGL)
    except RuntimeError as error:
        pytest.skip(f"no headless EGL context here: {error}")


@pytest.fixture(scope="session")
def egl_window():
    """One headless window for the whole run."""
    yield headless_window(64)


@pytest.fixture
def gl(egl_window):
    """The system GL with the session window's context current and no GL error pending before or after."""
    from OpenGL import GL

    egl_window.Begin()
    assert GL.glGetError() == GL.GL_NO_ERROR, "a GL error was pending before the test"
    yield GL
    egl_window.Begin()
    assert GL.glGetError() == GL.GL_NO_ERROR, "the test left a GL error behind"


def has_display():
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


needs_display = pytest.mark.skipif(not has_display(), reason="no display (run under xvfb-run)")


def run_python(code, *args, env=None, timeout=120, cwd=None):
    """Runs Python in a fresh interpreter, so that a native crash or a hang fails one test, not the run.

    `code` is source text (dedented), or the Path of a script; `args` become its command-line arguments.
    `env` adds variables to this process's environment (None removes one). The child finds the modules
    where this interpreter found them, whatever its working folder.
    """
    child_env = {name: value for name, value in {**os.environ, **(env or {})}.items() if value is not None}
    child_env["PYTHONPATH"] = os.pathsep.join(path or os.getcwd() for path in sys.path)
    child_env.setdefault("PYOPENGL_PLATFORM", "egl")
    program = [str(code)] if isinstance(code, Path) else ["-c", textwrap.dedent(code)]
    return subprocess.run(
        [sys.executable, *program, *map(str, args)],
        capture_output=True,
        text=True,
        env=child_env,
        timeout=timeout,
        cwd=cwd,
    )


# For children whose stderr is read only when they fail.
QUIET = {"RENDERER_LOG_LEVEL": "off"}


def run_isolated(code):
    """As run_python, for code that must succeed: returns its standard output."""
    result = run_python(code)
    assert result.returncode == 0, f"exit {result.returncode}\n{result.stdout}\n{result.stderr}"
    return result.stdout


def pytest_report_header(config):
    import numpy

    return f"numpy {numpy.__version__}"


def env_with_sanitizer_options(*options):
    """This environment with `options` added to ASAN_OPTIONS, which only AddressSanitizer reads (make sanitize)."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), *options]))
    return env


def env_where_allocations_may_fail():
    """The environment for a child whose allocations are meant to fail: under AddressSanitizer its allocator
    then returns null, as malloc does, instead of ending the process."""
    return env_with_sanitizer_options("allocator_may_return_null=1")


def cap_address_space_code(headroom):
    """Code that caps a child's address space at what it maps now plus `headroom` bytes: GL allocations larger
    than that then fail with GL_OUT_OF_MEMORY (Mesa's llvmpipe allocates in the process) on any machine."""
    return textwrap.dedent(
        f"""
        import resource
        with open("/proc/self/status") as status:
            mapped = int(status.read().split("VmSize:")[1].split()[0]) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (mapped + {headroom}, resource.getrlimit(resource.RLIMIT_AS)[1]))
        """
    )


def scene_renderer(width, height, **options):
    """A renderer_scene.Renderer of its own headless window for a module's tests (skips where no OpenGL 4.3
    context can be made), closed after them: `yield from scene_renderer(...)` in a module fixture."""
    import renderer_scene as rs

    try:
        renderer = rs.Renderer(width, height, **options)
    except RuntimeError as error:
        pytest.skip(f"no OpenGL 4.3 headless context here: {error}")
    with renderer:
        yield renderer

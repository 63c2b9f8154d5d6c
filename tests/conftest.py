"""Shared fixtures: a headless EGL window for GL tests, and the system GL for reading state back."""

import os
import subprocess
import sys
import textwrap

# PyOpenGL resolves GL entry points through EGL/GLVND, which dispatches to
# whichever context is current, EGL or GLX alike.
os.environ.setdefault("PYOPENGL_PLATFORM", "egl")

import pytest

import renderer_bindings as rb


@pytest.fixture(scope="session")
def egl_window():
    """One headless window for the whole run; GL tests skip cleanly without EGL."""
    try:
        window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    except RuntimeError as error:
        pytest.skip(f"no headless EGL context here: {error}")
    yield window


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


def run_python(code, env=None, timeout=120):
    """Runs `code` in a fresh interpreter, so that a native crash fails one test, not the run.

    The child finds the modules where this interpreter found them.
    """
    child_env = dict(os.environ if env is None else env)
    child_env["PYTHONPATH"] = os.pathsep.join(path or os.getcwd() for path in sys.path)
    child_env.setdefault("PYOPENGL_PLATFORM", "egl")
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True, env=child_env, timeout=timeout
    )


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

"""`python -m renderer_draw` (the console script renderer-doctor): what the machine can render with, and for
each failure its cause and the fix; exit status 0 only when a headless context could be made."""

import importlib.metadata
import sys
from pathlib import Path

import pytest

from conftest import run_python

DOCTOR = "import runpy; runpy.run_module('renderer_draw', run_name='__main__', alter_sys=True)"


def doctor(**env):
    return run_python(DOCTOR, env={"DISPLAY": None, "WAYLAND_DISPLAY": None, "RENDERER_EGL_DEVICE": None, **env})


def test_on_this_machine_it_finds_a_headless_context_and_the_software_device():
    result = doctor()
    assert result.returncode == 0, result.stdout + result.stderr
    out = result.stdout
    try:
        version = importlib.metadata.version("renderer_bindings")
    except importlib.metadata.PackageNotFoundError:  # imported from a build folder (the sanitizer run)
        version = "not installed"
    assert f"renderer_bindings {version}, NumPy " in out
    assert "client extensions: " in out and "EGL_EXT_platform_device" in out
    assert "EGL device EglDevice(0: software" in out
    assert "ok    headless OpenGL context: " in out and "OpenGL " in out
    assert "DISPLAY is not set" in out and out.rstrip().endswith("headless rendering works")


def test_with_libegl_hidden_it_fails_naming_the_library_and_the_debian_package(tmp_path):
    for name in ("libEGL.so.1", "libEGL.so"):
        (tmp_path / name).write_text("not a library")
    result = doctor(LD_LIBRARY_PATH=str(tmp_path))
    assert result.returncode == 1
    assert "FAIL  libEGL.so.1 cannot be loaded" in result.stdout
    assert "apt-get install libegl1 libgl1-mesa-dri" in result.stdout
    assert "headless rendering does NOT work" in result.stdout


def test_a_bogus_vendor_file_is_named_with_the_fix(tmp_path):
    missing = tmp_path / "nowhere.json"
    result = doctor(__EGL_VENDOR_LIBRARY_FILENAMES=str(missing))
    assert result.returncode == 1
    assert f"FAIL  EGL vendor file {missing} cannot be read (No such file or directory)" in result.stdout
    assert "unset __EGL_VENDOR_LIBRARY_FILENAMES" in result.stdout
    assert "FAIL  no headless OpenGL context could be made" in result.stdout


def test_an_unreachable_display_is_reported_and_headless_still_counts():
    result = doctor(DISPLAY=":97", RENDERER_DISPLAY_TIMEOUT="1")
    assert result.returncode == 0, result.stdout + result.stderr
    assert "FAIL  no GLFW window on display ':97'" in result.stdout
    assert "xvfb-run" in result.stdout


def test_an_unknown_device_is_named_with_the_devices():
    result = doctor(RENDERER_EGL_DEVICE="99")
    assert result.returncode == 1
    assert "RENDERER_EGL_DEVICE='99' names no EGL device" in result.stdout
    assert "the devices are 0: software" in result.stdout


SCRIPT = Path(sys.executable).with_name("renderer-doctor")


@pytest.mark.skipif(not SCRIPT.exists(), reason="the console script is installed with the package's scripts")
def test_the_console_script_runs_the_same_command():
    result = run_python(f"import subprocess, sys; sys.exit(subprocess.call([{str(SCRIPT)!r}]))")
    assert result.returncode == 0 and "headless rendering works" in result.stdout

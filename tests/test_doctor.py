"""`python -m renderer_draw` (the console script renderer-doctor): what the machine can render with, and for
each failure its cause and the fix; exit status 0 only when a headless context could be made."""

import importlib.metadata
import os
import sys
from pathlib import Path

import pytest

from conftest import run_python

DOCTOR = "import runpy; runpy.run_module('renderer_draw', run_name='__main__', alter_sys=True)"


def doctor(**env):
    env = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "RENDERER_EGL_DEVICE": None, **env}
    return run_python(DOCTOR, env=env, timeout=60)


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


def vendor_folder_with(tmp_path, make_entry):
    folder = tmp_path / "vendors"
    folder.mkdir()
    for name in sorted(os.listdir(VENDOR_FOLDER)):
        (folder / name).write_bytes((VENDOR_FOLDER / name).read_bytes())
    make_entry(folder / "10_odd.json")
    return {"__EGL_VENDOR_LIBRARY_DIRS": str(folder)}


VENDOR_FOLDER = Path("/usr/share/glvnd/egl_vendor.d")


@pytest.mark.parametrize(
    "make_entry, kind",
    [
        (os.mkfifo, "a FIFO"),
        (os.mkdir, "a folder"),
        (lambda path: path.write_bytes(b"{}" + b" " * 100_000), "larger than 65536 bytes"),
    ],
    ids=["fifo", "folder", "huge"],
)
def test_a_vendor_entry_that_is_no_regular_file_is_reported_and_the_verdict_comes(tmp_path, make_entry, kind):
    result = doctor(**vendor_folder_with(tmp_path, make_entry))
    assert f"FAIL  EGL vendor file {tmp_path / 'vendors' / '10_odd.json'} is not read: it is {kind}" in result.stdout
    assert "ok    EGL vendor file" in result.stdout  # the real vendor files are still read
    assert "headless rendering works" in result.stdout.splitlines()[-1]


def test_a_vendor_file_name_that_is_an_endless_device_is_not_read():
    result = doctor(__EGL_VENDOR_LIBRARY_FILENAMES="/dev/zero")
    assert "FAIL  EGL vendor file /dev/zero is not read: it is a character device" in result.stdout
    assert "headless rendering" in result.stdout.splitlines()[-1]


def test_a_driver_path_without_drivers_is_named_instead_of_reinstalling_mesa(tmp_path):
    result = doctor(LIBGL_DRIVERS_PATH=str(tmp_path))
    assert f"FAIL  LIBGL_DRIVERS_PATH={tmp_path} holds no Mesa driver" in result.stdout
    assert "unset LIBGL_DRIVERS_PATH" in result.stdout
    if result.returncode == 1:  # Mesa found no driver: the context's fix names the variable too
        failure = result.stdout.split("FAIL  no headless OpenGL context could be made", 1)[1]
        assert "unset LIBGL_DRIVERS_PATH" in failure and "apt-get" not in failure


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

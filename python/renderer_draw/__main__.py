"""What this machine can render with, and for each failure its cause and the fix.

    python -m renderer_draw          (or the console script renderer-doctor)

Prints the package and NumPy versions, libEGL and its client extensions, the EGL vendor files, the EGL devices
and the one headless windows choose, the GL vendor, renderer and version of a headless context, and whether
DISPLAY answers and GLFW windows can be made. Exits 0 only if a headless context could be made.
"""

from __future__ import annotations

import ctypes
import importlib.metadata
import json
import os
import platform
import stat
import sys
from pathlib import Path

EGL_EXTENSIONS = 0x3055
GL_VENDOR, GL_RENDERER, GL_VERSION = 0x1F00, 0x1F01, 0x1F02
VENDOR_FOLDERS = ("/etc/glvnd/egl_vendor.d", "/usr/share/glvnd/egl_vendor.d")
EGL_PACKAGES = "libegl1 libgl1-mesa-dri"
# A vendor file is a few hundred bytes; anything far larger is not one, and is never read whole.
VENDOR_FILE_LIMIT = 64 * 1024


class NotAVendorFile(Exception):
    """A vendor-file entry that must not be read: not a regular file, or far too large."""


def _file_kind(mode):
    kinds = ((stat.S_ISFIFO, "a FIFO"), (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"),
             (stat.S_ISSOCK, "a socket"), (stat.S_ISDIR, "a folder"))  # fmt: skip
    return next((name for test, name in kinds if test(mode)), "not a regular file")


def read_vendor_file(path):
    """The text of a regular file of at most VENDOR_FILE_LIMIT bytes. Opened without blocking, so a FIFO with no
    writer never stalls the open; anything else raises NotAVendorFile before a byte is read."""
    flags = os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC
    descriptor = os.open(path, flags)
    try:
        status = os.fstat(descriptor)
        if not stat.S_ISREG(status.st_mode):
            raise NotAVendorFile(f"it is {_file_kind(status.st_mode)}")
        data = os.read(descriptor, VENDOR_FILE_LIMIT + 1)
    finally:
        os.close(descriptor)
    if len(data) > VENDOR_FILE_LIMIT:
        raise NotAVendorFile(f"it is larger than {VENDOR_FILE_LIMIT} bytes")
    return data.decode("utf-8", errors="replace")


class Report:
    def __init__(self, out=sys.stdout):
        self.out = out

    def line(self, status, what, cause=None, fix=None):
        print(f"{status:<5} {what}", file=self.out)
        for label, text in (("cause", cause), ("fix", fix)):
            if text:
                print(f"      {label}: {text}", file=self.out)


def _version(name):
    try:
        return importlib.metadata.version(name)
    except importlib.metadata.PackageNotFoundError:
        return "not installed"


def check_versions(report):
    import numpy

    report.line(
        "info",
        f"renderer_bindings {_version('renderer_bindings')}, NumPy {numpy.__version__}, "
        f"Python {platform.python_version()}, {platform.system()} {platform.machine()}",
    )


def load_egl(report):
    """libEGL through the same name the renderer loads, and its client extensions."""
    try:
        egl = ctypes.CDLL("libEGL.so.1")
    except OSError as error:
        report.line(
            "FAIL", "libEGL.so.1 cannot be loaded", cause=str(error),
            fix=f"install libglvnd's EGL and Mesa's drivers (Debian and Ubuntu: apt-get install {EGL_PACKAGES})",
        )  # fmt: skip
        return None
    egl.eglQueryString.restype = ctypes.c_char_p
    egl.eglQueryString.argtypes = [ctypes.c_void_p, ctypes.c_int]
    egl.eglGetProcAddress.restype = ctypes.c_void_p
    egl.eglGetProcAddress.argtypes = [ctypes.c_char_p]
    extensions = (egl.eglQueryString(None, EGL_EXTENSIONS) or b"").decode()
    report.line("ok", f"libEGL.so.1 loaded; client extensions: {extensions or '(none)'}")
    return egl


def check_vendor_files(report):
    """libglvnd finds the EGL drivers through JSON vendor files: a missing or broken one means no driver."""
    named = os.environ.get("__EGL_VENDOR_LIBRARY_FILENAMES")
    if named:
        files = [Path(name) for name in named.split(":") if name]
        where = f"__EGL_VENDOR_LIBRARY_FILENAMES={named}"
    else:
        folders = os.environ.get("__EGL_VENDOR_LIBRARY_DIRS", ":".join(VENDOR_FOLDERS)).split(":")
        files = sorted(path for folder in folders if folder for path in Path(folder).glob("*.json"))
        where = f"the vendor folders {', '.join(folders)}"
    if not files:
        report.line(
            "FAIL", f"no EGL vendor file in {where}", cause="libglvnd finds no EGL driver to load",
            fix="apt-get install libegl-mesa0 (Mesa), or install the GPU driver's EGL library",
        )  # fmt: skip
        return False
    good = True
    for path in files:
        try:
            library = json.loads(read_vendor_file(path))["ICD"]["library_path"]
            report.line("ok", f"EGL vendor file {path} names {library}")
        except NotAVendorFile as error:
            good = False
            report.line(
                "FAIL", f"EGL vendor file {path} is not read: {error}", cause=f"set by {where}",
                fix="remove it from the vendor folder, or point __EGL_VENDOR_LIBRARY_FILENAMES at a real vendor file "
                "such as /usr/share/glvnd/egl_vendor.d/50_mesa.json",
            )  # fmt: skip
        except OSError as error:
            good = False
            report.line(
                "FAIL", f"EGL vendor file {path} cannot be read ({error.strerror})", cause=f"set by {where}",
                fix="unset __EGL_VENDOR_LIBRARY_FILENAMES, or point it at an existing vendor file such as "
                "/usr/share/glvnd/egl_vendor.d/50_mesa.json",
            )  # fmt: skip
        except (ValueError, KeyError, TypeError, RecursionError):
            good = False
            report.line(
                "FAIL", f"EGL vendor file {path} is not a vendor file", cause='it lacks "ICD": {"library_path": ...}',
                fix="reinstall the driver that wrote it, or remove it",
            )  # fmt: skip
    return good


def check_driver_path(report):
    """LIBGL_DRIVERS_PATH replaces the folders Mesa loads its drivers from: a wrong one leaves no driver at all."""
    named = os.environ.get("LIBGL_DRIVERS_PATH")
    if named is None:
        return True
    folders = [folder for folder in named.split(":") if folder]
    if any(Path(folder).is_dir() and any(Path(folder).glob("*_dri.so")) for folder in folders):
        report.line("info", f"LIBGL_DRIVERS_PATH={named} (Mesa loads its drivers from there)")
        return True
    report.line(
        "FAIL", f"LIBGL_DRIVERS_PATH={named} holds no Mesa driver (*_dri.so)",
        cause="Mesa looks for its drivers only there, so no OpenGL context can be made",
        fix="unset LIBGL_DRIVERS_PATH, or set it to the folder of Mesa's drivers "
        "(Debian and Ubuntu: /usr/lib/x86_64-linux-gnu/dri)",
    )  # fmt: skip
    return False


def check_devices(report):
    import renderer_draw as rd

    try:
        devices = rd.egl_devices()
    except RuntimeError as error:
        report.line("FAIL", "EGL devices cannot be listed", cause=str(error))
        return
    if not devices:
        report.line("info", "EGL lists no devices (headless windows use Mesa's surfaceless platform)")
    for device in devices:
        report.line("info", f"EGL device {device!r}")
        node = device.drm_node
        if node and not os.access(node, os.R_OK | os.W_OK):
            report.line(
                "FAIL", f"{node} is not readable and writable by this user", cause="the GPU cannot be opened",
                fix=f"add the user to the group owning {node} (usually 'render' or 'video'), or run the "
                "container with that device and group",
            )  # fmt: skip
    try:
        chosen = rd.chosen_egl_device()
    except ValueError as error:
        report.line("FAIL", "RENDERER_EGL_DEVICE names no device", cause=str(error),
                    fix="unset RENDERER_EGL_DEVICE, or set it to one of the devices above")  # fmt: skip
        return
    report.line("info", f"headless windows use {chosen!r}" if chosen else "headless windows use Mesa's surfaceless "
                "platform (software rendering)")  # fmt: skip


def check_headless_context(report, egl, drivers_found=True):
    import renderer_bindings as rb

    try:
        window = rb.Window(1, 1, rb.WindowBackend.TYPE_EGL)
    except RuntimeError as error:
        text = str(error)
        fix = f"apt-get install {EGL_PACKAGES}"
        if "RENDERER_EGL_DEVICE" in text:
            fix = "unset RENDERER_EGL_DEVICE, or set it to one of the devices listed above"
        elif not drivers_found:
            fix = "unset LIBGL_DRIVERS_PATH, or set it to the folder of Mesa's drivers (see above)"
        elif "0x3001" in text or "eglGetDisplay" in text:
            fix = (f"Mesa's drivers or the vendor's EGL are missing or unusable: apt-get install {EGL_PACKAGES} "
                   "(or the GPU driver), and check the vendor files above")  # fmt: skip
        report.line("FAIL", "no headless OpenGL context could be made", cause=text, fix=fix)
        return False
    if egl is not None:
        get_string = ctypes.CFUNCTYPE(ctypes.c_char_p, ctypes.c_uint)(egl.eglGetProcAddress(b"glGetString"))
        vendor, renderer, version = (
            (get_string(name) or b"?").decode(errors="replace") for name in (GL_VENDOR, GL_RENDERER, GL_VERSION)
        )
        report.line("ok", f"headless OpenGL context: {vendor}, {renderer}, OpenGL {version}")
    del window
    return True


def check_display(report):
    import renderer_bindings as rb

    display = os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")
    if not display:
        report.line("info", "DISPLAY is not set: GLFW windows need a display (xvfb-run -a, or headless windows)")
        return
    try:
        window = rb.Window(1, 1, rb.WindowBackend.TYPE_GLFW)
    except RuntimeError as error:
        text = str(error)
        fix = "fix DISPLAY (or run under xvfb-run -a), or use WindowBackend.TYPE_EGL"
        if "libX11" in text or "could not be loaded" in text:
            fix = "apt-get install libx11-6 for GLFW windows, or use WindowBackend.TYPE_EGL"
        report.line("FAIL", f"no GLFW window on display {display!r}", cause=text, fix=fix)
        return
    del window
    report.line("ok", f"display {display!r} answers and GLFW windows can be made")


def main() -> int:
    report = Report()
    check_versions(report)
    egl = load_egl(report)
    drivers_found = check_driver_path(report)
    if egl is not None:
        check_vendor_files(report)
        check_devices(report)
    headless = check_headless_context(report, egl, drivers_found)
    check_display(report)
    print("headless rendering works" if headless else "headless rendering does NOT work: see FAIL above")
    return 0 if headless else 1


if __name__ == "__main__":
    sys.exit(main())

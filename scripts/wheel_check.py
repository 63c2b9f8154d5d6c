"""Checks an installed wheel on a bare system (run by scripts/wheel_check.sh in a chroot).

    python wheel_check.py FOLDER      FOLDER holds rgb.png and baseline.jpg

Renders a headless frame and reads back its clear colour, decodes a PNG and a
JPEG, and expects a GLFW window to be refused with an error that names the
missing libX11 and points at the headless back-end. Exits non-zero on any failure.
"""

import ctypes
import importlib.metadata
import pathlib
import sys

import numpy as np

import renderer_bindings as rb

GL_RGBA = 0x1908
GL_UNSIGNED_BYTE = 0x1401


def read_centre_pixel(window):
    """The pixel at the window's centre, through the GL table the module exports."""
    module = ctypes.CDLL(rb.__file__)
    read_pixels_type = ctypes.CFUNCTYPE(
        None, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_void_p
    )
    read_pixels = read_pixels_type(ctypes.c_void_p.in_dll(module, "glad_glReadPixels").value)
    pixel = np.zeros(4, np.uint8)
    read_pixels(window.width // 2, window.height // 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.ctypes.data)
    return pixel


def check_headless_frame():
    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    window.SetClearColor(np.float32([0.25, 0.5, 0.75, 1.0]))
    window.Begin()
    pixel = read_centre_pixel(window)
    window.End()
    expected = np.round(np.float32([0.25, 0.5, 0.75, 1.0]) * 255)
    assert np.abs(pixel - expected).max() <= 1, f"cleared to {pixel}, expected {expected}"
    print(f"headless frame: backend {window.backend}, clear colour read back as {pixel.tolist()}")


def check_decoders(folder):
    for name, shape in [("rgb.png", 3), ("baseline.jpg", 3)]:
        data = rb.TextureData(str(folder / name))
        pixels = np.asarray(data.numpy())
        assert pixels.ndim == 3 and pixels.shape[2] == shape and pixels.size > 0, pixels.shape
        print(f"decoded {name}: {data.width} x {data.height}, {data.channels} channels, mean {pixels.mean():.1f}")


def check_glfw_refused():
    try:
        rb.Window(64, 64, rb.WindowBackend.TYPE_GLFW)
    except RuntimeError as error:
        message = str(error)
        # This system has no libX11: the error must name it.
        assert "could not be loaded" in message and "libX11.so.6" in message and "TYPE_EGL" in message, message
        print(f"GLFW window refused: RuntimeError: {message}")
        return
    raise AssertionError("a GLFW window was created on a system without X11")


def main():
    folder = pathlib.Path(sys.argv[1])
    print(f"renderer_bindings {importlib.metadata.version('renderer_bindings')} with NumPy {np.__version__}")
    check_headless_frame()
    check_decoders(folder)
    check_glfw_refused()
    print("wheel check passed")


if __name__ == "__main__":
    main()

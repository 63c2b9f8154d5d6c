"""Open a headless window, clear it to a few colours and read each frame back.

Runs on a machine with no display: the EGL back-end needs none.
"""

import ctypes
import ctypes.util

import numpy as np

import renderer_bindings as rb

GL_RGBA = 0x1908
GL_UNSIGNED_BYTE = 0x1401


def read_pixel(gl, x, y):
    pixel = (ctypes.c_ubyte * 4)()
    gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel)
    return tuple(pixel)


def main():
    window = rb.Window(128, 128, rb.WindowBackend.TYPE_EGL)
    print(window)
    gl = ctypes.CDLL(ctypes.util.find_library("OpenGL") or "libOpenGL.so.0")
    for color in ([1.0, 0.0, 0.0, 1.0], [0.0, 1.0, 0.0, 1.0], [0.25, 0.5, 0.75, 1.0]):
        window.SetClearColor(np.array(color, dtype=np.float32))
        window.Begin()
        print(f"cleared to {color}: centre pixel reads {read_pixel(gl, 64, 64)}")
        window.End()


if __name__ == "__main__":
    main()

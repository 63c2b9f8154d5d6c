"""Contexts of "another GL library", made through ctypes: what other code in a process may leave current."""

import ctypes

EGL_NONE = 0x3038
EGL_PLATFORM_SURFACELESS_MESA = 0x31DD
EGL_OPENGL_API = 0x30A2
EGL_SURFACE_TYPE, EGL_PBUFFER_BIT = 0x3033, 0x0001
EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT = 0x3040, 0x0008
EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE = 0x3024, 0x3023, 0x3022, 0x3021
EGL_WIDTH, EGL_HEIGHT = 0x3057, 0x3056
EGL_CONTEXT_MAJOR_VERSION, EGL_CONTEXT_MINOR_VERSION = 0x3098, 0x30FB
EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT = 0x30FD, 0x0001
EGL_DRAW, EGL_READ = 0x3059, 0x305A


def _attributes(*values):
    return (ctypes.c_int * (len(values) + 1))(*values, EGL_NONE)


class ForeignEglContext:
    """A 16 x 16 pbuffer with an OpenGL 3.3 core context, made and switched by plain EGL calls."""

    def __init__(self, size=16):
        egl = self.egl = ctypes.CDLL("libEGL.so.1")
        vp = ctypes.c_void_p
        egl.eglGetPlatformDisplay.restype = vp
        egl.eglGetPlatformDisplay.argtypes = [ctypes.c_uint, vp, vp]
        egl.eglInitialize.argtypes = [vp, vp, vp]
        egl.eglChooseConfig.argtypes = [vp, vp, vp, ctypes.c_int, vp]
        egl.eglCreateContext.restype = vp
        egl.eglCreateContext.argtypes = [vp, vp, vp, vp]
        egl.eglCreatePbufferSurface.restype = vp
        egl.eglCreatePbufferSurface.argtypes = [vp, vp, vp]
        egl.eglMakeCurrent.argtypes = [vp, vp, vp, vp]
        egl.eglGetCurrentContext.restype = vp
        egl.eglBindAPI.argtypes = [ctypes.c_uint]
        self.display = egl.eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, None, None)
        assert self.display and egl.eglInitialize(self.display, None, None)
        config, count = vp(), ctypes.c_int()
        assert egl.eglChooseConfig(
            self.display,
            _attributes(
                EGL_SURFACE_TYPE,
                EGL_PBUFFER_BIT,
                EGL_RENDERABLE_TYPE,
                EGL_OPENGL_BIT,
                EGL_RED_SIZE,
                8,
                EGL_GREEN_SIZE,
                8,
                EGL_BLUE_SIZE,
                8,
                EGL_ALPHA_SIZE,
                8,
            ),
            ctypes.byref(config),
            1,
            ctypes.byref(count),
        )
        assert count.value == 1
        assert egl.eglBindAPI(EGL_OPENGL_API)
        self.context = egl.eglCreateContext(
            self.display,
            config,
            None,
            _attributes(
                EGL_CONTEXT_MAJOR_VERSION,
                3,
                EGL_CONTEXT_MINOR_VERSION,
                3,
                EGL_CONTEXT_OPENGL_PROFILE_MASK,
                EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
            ),
        )
        self.surface = egl.eglCreatePbufferSurface(self.display, config, _attributes(EGL_WIDTH, size, EGL_HEIGHT, size))
        assert self.context and self.surface

    def make_current(self):
        assert self.egl.eglMakeCurrent(self.display, self.surface, self.surface, self.context)

    def is_current(self):
        return self.egl.eglGetCurrentContext() == self.context


GLX_RGBA_BIT, GLX_RENDER_TYPE, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT = 0x1, 0x8011, 0x8010, 0x4
GLX_RGBA_TYPE, GLX_PBUFFER_WIDTH, GLX_PBUFFER_HEIGHT = 0x8014, 0x8041, 0x8040


class ForeignGlxContext:
    """A GLX pbuffer and context on the X display, as a GL library that uses GLX (the usual one under X) makes."""

    def __init__(self, size=16):
        vp = ctypes.c_void_p
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = vp
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        glx = self.glx = ctypes.CDLL("libGLX.so.0", mode=ctypes.RTLD_GLOBAL)
        glx.glXChooseFBConfig.restype = ctypes.POINTER(vp)
        glx.glXChooseFBConfig.argtypes = [vp, ctypes.c_int, vp, ctypes.POINTER(ctypes.c_int)]
        glx.glXCreateNewContext.restype = vp
        glx.glXCreateNewContext.argtypes = [vp, vp, ctypes.c_int, vp, ctypes.c_int]
        glx.glXCreatePbuffer.restype = ctypes.c_ulong
        glx.glXCreatePbuffer.argtypes = [vp, vp, vp]
        glx.glXMakeContextCurrent.argtypes = [vp, ctypes.c_ulong, ctypes.c_ulong, vp]
        glx.glXGetCurrentContext.restype = vp
        self.display = x11.XOpenDisplay(None)
        assert self.display
        count = ctypes.c_int()
        configs = glx.glXChooseFBConfig(
            self.display,
            0,
            _glx_attributes(GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT),
            ctypes.byref(count),
        )
        assert configs and count.value > 0
        self.context = glx.glXCreateNewContext(self.display, configs[0], GLX_RGBA_TYPE, None, 1)
        self.pbuffer = glx.glXCreatePbuffer(
            self.display, configs[0], _glx_attributes(GLX_PBUFFER_WIDTH, size, GLX_PBUFFER_HEIGHT, size)
        )
        assert self.context and self.pbuffer

    def make_current(self):
        assert self.glx.glXMakeContextCurrent(self.display, self.pbuffer, self.pbuffer, self.context)

    def is_current(self):
        return self.glx.glXGetCurrentContext() == self.context


def _glx_attributes(*values):
    return (ctypes.c_int * (len(values) + 1))(*values, 0)

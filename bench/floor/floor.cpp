// The floors the benchmark measures the module against.
//
// Binding floor: pybind11 methods that do nothing, with the same arity and
// argument kinds as the module's methods, and a bare zero-copy NumPy view.
// C floor: the GL and EGL calls the module's operations make, called straight
// from C through eglGetProcAddress, with nothing around them.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include "gl_entry_points.hpp"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time from `start` to now in seconds, as a double, on the monotonic clock, so changes to the
// system clock do not skew it.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- binding floor ----

struct Noop {
    unsigned int value = 7;
};

// Owns a height x width x channels block of bytes, zero-filled by the vector, which view() exposes
// to Python without copying.
struct Pixels {
    Pixels(int height, int width, int channels)
        : height(height),
          width(width),
          channels(channels),
          bytes(static_cast<std::size_t>(height) * width * channels) {}
    int height;
    int width;
    int channels;
    std::vector<std::uint8_t> bytes;
};

// ---- C floor: GL entry points of the current context ----

struct GL {
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLPROGRAMUNIFORM1IPROC ProgramUniform1i;
    PFNGLPROGRAMUNIFORM1FPROC ProgramUniform1f;
    PFNGLPROGRAMUNIFORM4FVPROC ProgramUniform4fv;
    PFNGLPROGRAMUNIFORMMATRIX4FVPROC ProgramUniformMatrix4fv;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLBUFFERSUBDATAPROC BufferSubData;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLFLUSHPROC Flush;
    PFNGLFINISHPROC Finish;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLDRAWELEMENTSPROC DrawElements;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLREADPIXELSPROC ReadPixels;
    PFNGLPIXELSTOREIPROC PixelStorei;
};

using floor_gl::Load;

// The table is a function-local static built on the first call. Its entry points come from
// whichever EGL context is current at that moment and are kept for the process. Load throws when
// no context is current or a name does not resolve; the static's initialisation then does not
// complete, so the next call tries again.
GL const& Gl() {
    static const GL gl = [] {
        GL table{};
        Load(table.GetUniformLocation, "glGetUniformLocation");
        Load(table.ProgramUniform1i, "glProgramUniform1i");
        Load(table.ProgramUniform1f, "glProgramUniform1f");
        Load(table.ProgramUniform4fv, "glProgramUniform4fv");
        Load(table.ProgramUniformMatrix4fv, "glProgramUniformMatrix4fv");
        Load(table.GenBuffers, "glGenBuffers");
        Load(table.DeleteBuffers, "glDeleteBuffers");
        Load(table.BindBuffer, "glBindBuffer");
        Load(table.BufferData, "glBufferData");
        Load(table.BufferSubData, "glBufferSubData");
        Load(table.Viewport, "glViewport");
        Load(table.ClearColor, "glClearColor");
        Load(table.Clear, "glClear");
        Load(table.Flush, "glFlush");
        Load(table.Finish, "glFinish");
        Load(table.BindVertexArray, "glBindVertexArray");
        Load(table.DrawElements, "glDrawElements");
        Load(table.BindFramebuffer, "glBindFramebuffer");
        Load(table.ReadPixels, "glReadPixels");
        Load(table.PixelStorei, "glPixelStorei");
        return table;
    }();
    return gl;
}

// CPU time of the calling thread: what other processes' load does not inflate.
double ThreadSeconds() {
    timespec now{};
    // Counts only the time this thread runs on a CPU, so time it spends blocked, waiting in the
    // driver for example, is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds since the steady clock's epoch, so only differences between two readings mean anything.
// Unlike ThreadSeconds, this clock also counts time the thread is blocked; frame_ns measures on
// it.
double WallSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Nanoseconds per call of `call`, over `count` calls in a C loop, on `clock`.
template <typename Call>
double NanosecondsPerCall(long count, Call const& call, double (*clock)() = &ThreadSeconds) {
    // The clock is read once before and once after the loop, so the cost of the two reads is
    // spread over all calls instead of added to each one.
    const double start = clock();
    for (long i = 0; i < count; ++i) call(i);
    // Example: 0.004 s over 2,000,000 calls gives 0.004 x 1e9 / 2e6 = 2 ns per call. A count of 0
    // divides by zero in double and yields a non-finite value.
    return (clock() - start) * 1e9 / static_cast<double>(count);
}

// Requests a read-only view of `data` and returns it with its Py_buffer, which stays held while
// the returned info lives. GL later reads size x itemsize bytes as one flat block from ptr, so
// strided views are refused; pybind11 raises ValueError for std::invalid_argument.
py::buffer_info ContiguousBytes(py::buffer const& data) {
    py::buffer_info info = data.request();
    if (!PyBuffer_IsContiguous(info.view(), 'C')) throw std::invalid_argument("a C-contiguous buffer is needed");
    return info;
}

// ---- C floor: EGL ----

struct SavedCurrent {
    // Members are initialised in declaration order at construction, capturing the calling thread's
    // display, draw and read surfaces and context before anything changes them.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    EGLContext context = eglGetCurrentContext();
    // Restores the captured binding on every exit from the enclosing scope, a throw included; when
    // no context was current it does nothing.
    ~SavedCurrent() {
        if (context != EGL_NO_CONTEXT) eglMakeCurrent(display, draw, read, context);
    }
};

// The process's surfaceless display, initialised on first use and kept (as
// a C program would keep it); the first call pays the driver's start-up.
EGLDisplay HeadlessDisplay() {
    // Opened once on the surfaceless platform, so no window system is needed. If either step
    // throws, the static stays uninitialised and the next call tries again.
    static EGLDisplay display = [] {
        EGLDisplay opened = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (opened == EGL_NO_DISPLAY) throw std::runtime_error("eglGetPlatformDisplay failed");
        if (!eglInitialize(opened, nullptr, nullptr)) throw std::runtime_error("eglInitialize failed");
        return opened;
    }();
    return display;
}

// Seconds to get a current OpenGL 3.3 core context with a width x height
// pbuffer (the display included on the first call). The context is destroyed
// afterwards, outside the timing, and the caller's context made current again.
double EglContextSeconds(int width, int height) {
    SavedCurrent saved;
    // The clock starts before HeadlessDisplay(), so the first call's time includes opening and
    // initialising the display.
    const auto start = Clock::now();
    EGLDisplay display = HeadlessDisplay();
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE,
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
                                        EGL_DEPTH_SIZE,
                                        24,
                                        EGL_STENCIL_SIZE,
                                        8,
                                        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // With a config_size of 1, EGL writes at most one matching config; a count of 0 means none
    // matched the attributes.
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count == 0) {
        throw std::runtime_error("eglChooseConfig failed");
    }
    // The context's client API is the one bound on the calling thread when eglCreateContext runs,
    // so desktop OpenGL is bound first.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint context_attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT) throw std::runtime_error("eglCreateContext failed");
    const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
        throw std::runtime_error("eglCreatePbufferSurface or eglMakeCurrent failed");
    }
    // Stopped once the context is current on the pbuffer, before any teardown.
    const double seconds = SecondsSince(start);
    // The context is released before the surface and context are destroyed. The thread then has
    // nothing current until `saved` restores the caller's binding on return.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return seconds;
}

}  // namespace

PYBIND11_MODULE(bench_floor, m) {
    // Every Noop method ignores its arguments, so timing them measures only pybind11's dispatch
    // and the conversion of each argument kind.
    py::class_<Noop, std::shared_ptr<Noop>>(m, "Noop")
        .def(py::init<>())
        .def("nothing", [](Noop&) {})
        .def("int_to_bool", [](Noop const&, int) { return false; })
        .def("name_int", [](Noop&, char const*, int) {})
        .def("name_float", [](Noop&, char const*, float) {})
        .def("name_array", [](Noop&, char const*, py::array const&) {})
        .def("take", [](Noop&, py::object const&) {})
        .def_property_readonly("value", [](Noop const& noop) { return noop.value; });

    py::class_<Pixels, std::shared_ptr<Pixels>>(m, "Pixels")
        .def(py::init<int, int, int>())
        .def("view", [](py::object self) {
            // Taking the Python object rather than Pixels& keeps `self` at hand to pass as the
            // array's base.
            auto& pixels = self.cast<Pixels&>();
            // Row stride in bytes: width 640 with 4 channels gives 2560, so the strides are 2560,
            // 4 and 1.
            const py::ssize_t row = static_cast<py::ssize_t>(pixels.width) * pixels.channels;
            // The array points into pixels.bytes with `self` as its base. The Pixels object
            // therefore stays alive as long as the array does, and writes through the array land
            // in the same bytes.
            return py::array_t<std::uint8_t>({pixels.height, pixels.width, pixels.channels},
                                             {row, static_cast<py::ssize_t>(pixels.channels), py::ssize_t{1}},
                                             pixels.bytes.data(), self);
        });

    // GL returns -1 for a name that is not an active uniform of `program`.
    m.def("uniform_location",
          [](unsigned int program, char const* name) { return Gl().GetUniformLocation(program, name); });
    m.def("program_uniform1i_ns", [](unsigned int program, int location, long count) {
        auto const& gl = Gl();
        // i & 7 cycles the value through 0 to 7, so consecutive calls set different values.
        return NanosecondsPerCall(count, [&](long i) { gl.ProgramUniform1i(program, location, int(i & 7)); });
    });
    m.def("program_uniform1f_ns", [](unsigned int program, int location, long count) {
        auto const& gl = Gl();
        return NanosecondsPerCall(count, [&](long i) { gl.ProgramUniform1f(program, location, float(i & 7)); });
    });
    m.def("program_uniform4fv_ns", [](unsigned int program, int location, long count) {
        auto const& gl = Gl();
        // Only the first element changes per call; the array sits outside the loop body, which
        // captures it by reference.
        float value[4] = {1, 2, 3, 4};
        return NanosecondsPerCall(count, [&](long i) {
            value[0] = float(i & 7);
            gl.ProgramUniform4fv(program, location, 1, value);
        });
    });
    m.def("program_uniform_matrix4fv_ns", [](unsigned int program, int location, long count) {
        auto const& gl = Gl();
        float value[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return NanosecondsPerCall(count, [&](long i) {
            value[0] = float(i & 7);
            // GL_FALSE: the 16 floats are taken column-major, without transposing.
            gl.ProgramUniformMatrix4fv(program, location, 1, GL_FALSE, value);
        });
    });

    // One buffer created from the bytes and deleted, as VertexBuffer(...) and its destructor do.
    m.def("buffer_create", [](py::buffer const& data) {
        auto const& gl = Gl();
        const py::buffer_info info = ContiguousBytes(data);
        GLuint buffer = 0;
        gl.GenBuffers(1, &buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
        // The size in bytes is element count times element size: 1000 float32 values give 4000.
        gl.BufferData(GL_ARRAY_BUFFER, info.size * info.itemsize, info.ptr, GL_STATIC_DRAW);
        // Deleting the buffer also resets the current context's GL_ARRAY_BUFFER binding to 0.
        gl.DeleteBuffers(1, &buffer);
    });
    m.def("buffer_update", [](unsigned int buffer, py::buffer const& data) {
        auto const& gl = Gl();
        const py::buffer_info info = ContiguousBytes(data);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
        // Writes from offset 0, so the buffer's store must already hold at least this many bytes;
        // GL errors raised here are not read back.
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, info.size * info.itemsize, info.ptr);
    });
    // What renderer_draw.draw does in GL: bind the vertex array, draw its indices.
    m.def("draw_elements_ns", [](unsigned int vertex_array, int count, long calls) {
        auto const& gl = Gl();
        return NanosecondsPerCall(calls, [&](long) {
            gl.BindVertexArray(vertex_array);
            // With a null offset, the indices are read from the start of the element buffer
            // recorded in the vertex array, `count` of them as unsigned int.
            gl.DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        });
    });
    // One glReadPixels of an RGBA8 framebuffer into the caller's buffer: rows bottom to top, as GL gives
    // them, or top to bottom through GL_MESA_pack_invert (the driver reverses them as it copies).
    m.def(
        "read_pixels",
        [](unsigned int framebuffer, int width, int height, py::buffer const& out, bool top_first) {
            auto const& gl = Gl();
            // request(true) asks for a writable view, since GL writes the pixels into it.
            const py::buffer_info info = out.request(true);
            if (!PyBuffer_IsContiguous(info.view(), 'C'))
                throw std::invalid_argument("a C-contiguous buffer is needed");
            // RGBA8 needs 4 bytes per pixel, computed in ssize_t: 640 x 480 gives 1,228,800 bytes.
            // Each row then takes 4 x width bytes, a multiple of the default pack alignment of 4,
            // so rows arrive tightly packed.
            if (info.size * info.itemsize < static_cast<py::ssize_t>(width) * height * 4) {
                throw std::invalid_argument("the buffer is too small");
            }
            constexpr GLenum kPackInvertMesa = 0x8758;
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            // Set only around this one read and cleared after it, so other reads on the context
            // keep GL's bottom-to-top row order.
            if (top_first) gl.PixelStorei(kPackInvertMesa, GL_TRUE);
            gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, info.ptr);
            if (top_first) gl.PixelStorei(kPackInvertMesa, GL_FALSE);
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        },
        py::arg("framebuffer"), py::arg("width"), py::arg("height"), py::arg("out"), py::arg("top_first") = false);
    m.def("flush", [] { Gl().Flush(); });
    // glFinish returns only once all earlier GL commands have completed, unlike glFlush, which
    // only submits them.
    m.def("finish", [] { Gl().Finish(); });

    // The frame Begin() + End() make on a headless window: viewport, clear colour and depth, flush.
    m.def("frame", [](int width, int height) {
        auto const& gl = Gl();
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Flush();
    });
    m.def("frame_ns", [](int width, int height, long count) {
        auto const& gl = Gl();
        return NanosecondsPerCall(
            count,
            [&](long) {
                gl.Viewport(0, 0, width, height);
                gl.ClearColor(0.2f, 0.2f, 0.2f, 1.0f);
                gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                gl.Flush();
            },
            &WallSeconds);
    });

    m.def("egl_context_seconds", &EglContextSeconds);

    // The calling thread's current EGL binding, to hand back to make_current
    // after another library (moderngl's standalone context) took over.
    m.def("current_egl", [] {
        // Handles go to Python as integers, in the order make_current takes them back.
        return py::make_tuple(reinterpret_cast<std::uintptr_t>(eglGetCurrentDisplay()),
                              reinterpret_cast<std::uintptr_t>(eglGetCurrentSurface(EGL_DRAW)),
                              reinterpret_cast<std::uintptr_t>(eglGetCurrentSurface(EGL_READ)),
                              reinterpret_cast<std::uintptr_t>(eglGetCurrentContext()));
    });
    m.def("make_current", [](py::tuple const& binding) {
        // Each tuple item is cast back to a pointer. The tuple must hold display, draw surface,
        // read surface and context in that order, as current_egl returns them.
        auto handle = [&](int i) { return reinterpret_cast<void*>(binding[i].cast<std::uintptr_t>()); };
        if (!eglMakeCurrent(handle(0), handle(1), handle(2), handle(3))) {
            throw std::runtime_error("eglMakeCurrent failed");
        }
    });
}

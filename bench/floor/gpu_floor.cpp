// The C floor of the GPU-buffer benchmark: the frame of many objects issued as
// one glMultiDrawElementsIndirect straight from C (the transforms and commands
// uploaded, one draw, glFinish), on whatever context is current, with the GL
// objects the module made.

#include <pybind11/pybind11.h>

#include <EGL/egl.h>
#include <GL/glcorearb.h>

#include "gl_entry_points.hpp"

#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace {

// This table and the Gl() below sit in an anonymous namespace, so this module has its own entry
// points, resolved from the context current at its first frame() call.
struct GL {
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    PFNGLBINDTEXTUREPROC BindTexture;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBINDBUFFERBASEPROC BindBufferBase;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLBUFFERSUBDATAPROC BufferSubData;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLMULTIDRAWELEMENTSINDIRECTPROC MultiDrawElementsIndirect;
    PFNGLFINISHPROC Finish;
    PFNGLGETERRORPROC GetError;
};

using floor_gl::Load;

// Built once per process on the first call. Load throws if no EGL context is current or a name
// does not resolve, and the next call then tries again.
GL const& Gl() {
    static const GL gl = [] {
        GL table{};
        Load(table.BindFramebuffer, "glBindFramebuffer");
        Load(table.Viewport, "glViewport");
        Load(table.ClearColor, "glClearColor");
        Load(table.Clear, "glClear");
        Load(table.UseProgram, "glUseProgram");
        Load(table.ActiveTexture, "glActiveTexture");
        Load(table.BindTexture, "glBindTexture");
        Load(table.BindBuffer, "glBindBuffer");
        Load(table.BindBufferBase, "glBindBufferBase");
        Load(table.BufferData, "glBufferData");
        Load(table.BufferSubData, "glBufferSubData");
        Load(table.BindVertexArray, "glBindVertexArray");
        Load(table.MultiDrawElementsIndirect, "glMultiDrawElementsIndirect");
        Load(table.Finish, "glFinish");
        Load(table.GetError, "glGetError");
        return table;
    }();
    return gl;
}

// Holds GL object names created elsewhere and passed in; frame() only binds and fills them, and
// never creates or deletes any.
struct Scene {
    unsigned int framebuffer;
    int width;
    int height;
    unsigned int program;
    unsigned int texture;
    unsigned int vertex_array;
    unsigned int transforms;  // storage buffer, binding 0
    unsigned int commands;    // draw-indirect buffer
};

}  // namespace

PYBIND11_MODULE(bench_gpu_floor, m) {
    // Scene has no constructor, so pybind11 builds it by brace initialisation, and the arguments
    // must follow the field order.
    py::class_<Scene>(m, "Scene")
        .def(py::init<unsigned int, int, int, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int>(),
             py::arg("framebuffer"), py::arg("width"), py::arg("height"), py::arg("program"), py::arg("texture"),
             py::arg("vertex_array"), py::arg("transforms"), py::arg("commands"));
    // One frame: clear, upload the transforms and the commands, one multi-draw, wait for the pixels.
    m.def("frame", [](Scene const& scene, py::buffer const& transforms, py::buffer const& commands, int count) {
        auto const& gl = Gl();
        // glGetError returns and clears one recorded error per call; the step name in the message
        // tells which group of calls raised it.
        const auto check = [&](char const* step) {
            if (const GLenum error = gl.GetError(); error != GL_NO_ERROR) {
                throw std::runtime_error("GL error " + std::to_string(error) + " at " + step);
            }
        };
        // Checked before any work, so an error left by earlier GL calls is reported at entry and
        // not blamed on this frame's steps.
        check("entry");
        const py::buffer_info t = transforms.request(), c = commands.request();
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.framebuffer);
        gl.Viewport(0, 0, scene.width, scene.height);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        check("gl.Clear");
        gl.UseProgram(scene.program);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, scene.texture);
        check("gl.BindTexture");
        // glBindBufferBase also binds the buffer to the generic GL_SHADER_STORAGE_BUFFER target,
        // which is the target the BufferSubData below writes through.
        gl.BindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, scene.transforms);
        // Writes from offset 0 into the buffer's existing store, so the transforms must fit in it;
        // the buffer keeps its size.
        gl.BufferSubData(GL_SHADER_STORAGE_BUFFER, 0, t.size * t.itemsize, t.ptr);
        check("gl.BufferSubData");
        gl.BindBuffer(GL_DRAW_INDIRECT_BUFFER, scene.commands);
        // The command buffer is respecified every frame, so its size follows the length of
        // `commands`.
        gl.BufferData(GL_DRAW_INDIRECT_BUFFER, c.size * c.itemsize, c.ptr, GL_DYNAMIC_DRAW);
        check("gl.BufferData");
        gl.BindVertexArray(scene.vertex_array);
        // With a stride of 0, the commands are tightly packed at five GLuints (20 bytes) each and
        // read from offset 0 of the bound indirect buffer: a `count` of 1000 reads 20,000 bytes,
        // which `commands` must hold.
        gl.MultiDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT, nullptr, count, 0);
        check("gl.MultiDrawElementsIndirect");
        gl.BindVertexArray(0);
        gl.BindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Blocks until every command above has finished, so a timed frame includes the GPU's work.
        gl.Finish();
    });
}

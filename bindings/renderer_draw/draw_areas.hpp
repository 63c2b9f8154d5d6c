#pragma once

#include <pybind11/pybind11.h>

namespace draw {

// One registration per area, called once each, in this order, by the module
// entry point (renderer_draw._draw): Primitive comes first, the functions
// that name it in their defaults after it.
void BindDrawCalls(pybind11::module_& m);
void BindRenderState(pybind11::module_& m);
void BindIndexBuffers(pybind11::module_& m);
void BindTextures(pybind11::module_& m);
void BindTextureUnits(pybind11::module_& m);
void BindRenderTarget(pybind11::module_& m);
void BindCameraMatrices(pybind11::module_& m);
void BindImages(pybind11::module_& m);
void BindPrograms(pybind11::module_& m);
// GPU-side work: buffers and blocks, programs of any stages and compute,
// queries, indirect draws and transform feedback.
void BindGpuBuffers(pybind11::module_& m);
void BindVertexSources(pybind11::module_& m);
void BindGpuPrograms(pybind11::module_& m);
void BindQueries(pybind11::module_& m);
void BindIndirectDraws(pybind11::module_& m);
void BindDisplay(pybind11::module_& m);
void BindEglDevices(pybind11::module_& m);
void BindContexts(pybind11::module_& m);
// Uniforms of every GLSL type, by the program's reflection.
void BindUniforms(pybind11::module_& m);
// release(obj) for renderer_bindings' objects and windows (after every class it takes).
void BindReleases(pybind11::module_& m);
// The library's log records to Python's logging and warnings.
void BindLogForwarding(pybind11::module_& m);
// Exceptions as renderer_draw.errors classes (a translator local to this extension).
void BindErrors(pybind11::module_& m);

}  // namespace draw

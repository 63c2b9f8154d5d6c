// release(obj): renderer_bindings' GL objects and windows released now, as
// renderer_draw's own classes are by their release() method.

#include <pybind11/pybind11.h>

#include "draw_areas.hpp"
#include "renderer/gl/gpu_buffer.hpp"
#include "renderer/gl/index_buffer.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/gl/query.hpp"
#include "renderer/gl/render_target.hpp"
#include "renderer/gl/shader.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/gl/typed_texture.hpp"
#include "renderer/gl/vertex_array.hpp"
#include "renderer/gl/vertex_buffer.hpp"
#include "renderer/platform/window.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// Each instantiation adds one more overload of the module-level release(obj). pybind11 picks an
// overload by the argument's C++ type, trying them in registration order. The object's Release()
// runs now, while the Python object itself stays alive.
template <typename T>
void DefineRelease(py::module_& m) {
    m.def(
        "release", [](T& object) { object.Release(); }, py::arg("obj"));
}

}  // namespace

// One overload per renderer_bindings class that release() covers. Passing an object of any other
// type makes pybind11 raise TypeError, because no overload matches.
void BindReleases(py::module_& m) {
    DefineRelease<renderer::Window>(m);
    DefineRelease<renderer::Shader>(m);
    DefineRelease<renderer::Program>(m);
    DefineRelease<renderer::VertexBuffer>(m);
    DefineRelease<renderer::IndexBuffer>(m);
    DefineRelease<renderer::VertexArray>(m);
    DefineRelease<renderer::Texture>(m);
    DefineRelease<renderer::GpuBuffer>(m);
    DefineRelease<renderer::TypedTexture>(m);
    DefineRelease<renderer::RenderTarget>(m);
    DefineRelease<renderer::Query>(m);
}

}  // namespace draw

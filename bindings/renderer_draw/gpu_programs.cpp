// Programs of any stages (link_program), compute dispatches and memory barriers.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "argument_cast.hpp"
#include "draw_areas.hpp"
#include "renderer/gl/compute.hpp"
#include "renderer/gl/program_linker.hpp"

namespace py = pybind11;

namespace draw {

namespace {

std::shared_ptr<renderer::Program> LinkProgram(py::args shaders, std::vector<std::string> varyings, bool interleaved,
                                               std::optional<std::string> name) {
    renderer::LinkRequest request;
    // Every positional argument is taken as a shader, in the order given.
    for (auto shader : shaders) {
        // None is rejected with its own message before the cast is attempted.
        if (shader.is_none()) throw py::value_error("link_program: a shader is None");
        request.shaders.push_back(CastArgument<std::shared_ptr<renderer::Shader>>(shader, "link_program: each shader",
                                                                                  "a renderer_bindings.Shader"));
    }
    request.varyings = std::move(varyings);
    request.interleaved = interleaved;
    // A name is set on the request only when one is given.
    if (name) request.name = *name;
    return renderer::LinkProgram(std::move(request));
}

void MemoryBarrier(py::args kinds) {
    std::vector<std::string> names;
    for (auto kind : kinds) {
        // Every kind must be a str; anything else raises TypeError naming its type before
        // TextArgument is called.
        if (!py::isinstance<py::str>(kind)) {
            throw py::type_error("memory_barrier: each kind must be a str, not " + TypeNameOf(kind));
        }
        names.push_back(TextArgument(kind, "memory_barrier: a kind"));
    }
    // All the names go to renderer::MemoryBarrier together, in one call.
    renderer::MemoryBarrier(names);
}

}  // namespace

void BindGpuPrograms(py::module_& m) {
    // Shaders are positional through py::args, so every other option is keyword-only.
    m.def("link_program", &LinkProgram, py::kw_only(), py::arg("varyings") = std::vector<std::string>{},
          py::arg("interleaved") = true, py::arg("name") = py::none());
    m.def("dispatch", &renderer::Dispatch, py::arg("program"), py::arg("x"), py::arg("y") = 1, py::arg("z") = 1);
    m.def(
        "dispatch_indirect",
        [](renderer::Program const& program, renderer::GpuBuffer const& buffer, long long offset) {
            // A negative offset is rejected before it is cast to size_t.
            if (offset < 0) throw py::value_error("dispatch_indirect: offset must not be negative");
            renderer::DispatchIndirect(program, buffer, static_cast<std::size_t>(offset));
        },
        py::arg("program"), py::arg("buffer"), py::arg("offset") = 0);
    m.def("memory_barrier", &MemoryBarrier);
}

}  // namespace draw

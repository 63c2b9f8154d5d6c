#include <pybind11/pybind11.h>

#include "bind.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// ---------------------------------------------------------------- InputManager

void BindInputManager(py::module_&) {}

// --------------------------------------------------------------- ShaderManager

void BindShaderManager(py::module_&) {}

// -------------------------------------------------------------- TextureManager

void BindTextureManager(py::module_&) {}

}  // namespace

void BindManagers(py::module_& m) {
    BindInputManager(m);
    BindShaderManager(m);
    BindTextureManager(m);
}

}  // namespace bindings

#pragma once

#include <pybind11/pybind11.h>

#include "renderer/scene/input_codes.hpp"
#include "support/named_codes.hpp"

namespace bindings {

// One registration per area, called once each, in this order, by the module
// entry point: later areas refer to types that earlier ones registered.
void BindWindow(pybind11::module_& m);
void BindKeys(pybind11::module_& m);
void BindMouse(pybind11::module_& m);
void BindShaders(pybind11::module_& m);
void BindBuffers(pybind11::module_& m);
void BindTextures(pybind11::module_& m);
void BindManagers(pybind11::module_& m);
void BindCamera(pybind11::module_& m);

}  // namespace bindings

#pragma once

#include <pybind11/pybind11.h>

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

// After all areas: every class refuses `Class.__new__(Class)` without
// __init__, and None as `self`.
void GuardClasses(pybind11::module_& m);

}  // namespace bindings

#pragma once

#include <pybind11/pybind11.h>

namespace pybind_support {

// After a module has registered everything: every class refuses
// `Class.__new__(Class)` without __init__, and None as `self`.
void GuardClasses(pybind11::module_& m);

}  // namespace pybind_support

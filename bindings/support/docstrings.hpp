#pragma once

#include <pybind11/pybind11.h>

namespace pybind_support {

// After a module has registered everything: gives its functions, classes and
// properties the docstrings of its table in the pure-Python package
// `_renderer_docs` (shipped in the wheel, read once here), which documents it
// as `documented_name`. The table decides the texts; this sets them, which
// Python code cannot do for a built-in function.
void ApplyDocstrings(pybind11::module_& m, const char* documented_name);

}  // namespace pybind_support

#include <pybind11/pybind11.h>

#include "bind.hpp"

namespace py = pybind11;

namespace bindings {

void BindManagers(py::module_&) {}

}  // namespace bindings

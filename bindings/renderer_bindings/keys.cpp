/*
 * Registers the KeyAction and Keys Python enumerations, each from its kNamed table through
 * BindNamedCodes.
 */
#include <pybind11/pybind11.h>

#include "bind.hpp"
#include "renderer/scene/input_codes.hpp"

namespace py = pybind11;

namespace bindings {

void BindKeys(py::module_& m) {
    BindNamedCodes(m, "KeyAction", renderer::key_action::kNamed);
    BindNamedCodes(m, "Keys", renderer::keys::kNamed);
}

}  // namespace bindings

/*
 * Registers the KeyAction and Keys Python enumerations: KeyAction lists its three values by hand,
 * while Keys takes one value per entry of keys::kNamed, using each entry's name and code.
 */
#include <pybind11/pybind11.h>

#include "bind.hpp"
#include "renderer/input_codes.hpp"

namespace py = pybind11;

namespace bindings {

void BindKeys(py::module_& m) {
    namespace key_action = renderer::key_action;
    namespace keys = renderer::keys;

    py::enum_<key_action::KeyAction>(m, "KeyAction")
        .value("RELEASED", key_action::RELEASED)
        .value("PRESSED", key_action::PRESSED)
        .value("REPEAT", key_action::REPEAT);

    py::enum_<keys::Keys> keys_enum(m, "Keys");
    for (auto const& key : keys::kNamed) keys_enum.value(key.name, key.code);
}

}  // namespace bindings

// Entry point of renderer_bindings, and the two smallest areas (mouse, camera).

#include <pybind11/pybind11.h>

#include "bind.hpp"
#include "renderer/input_codes.hpp"
#include "utils/logger.hpp"

namespace py = pybind11;

namespace bindings {

void BindMouse(py::module_& m) {
    namespace button_action = renderer::button_action;
    namespace mouse = renderer::mouse;

    py::enum_<button_action::ButtonAction>(m, "ButtonAction")
        .value("BUTTON_RELEASED", button_action::BUTTON_RELEASED)
        .value("BUTTON_PRESSED", button_action::BUTTON_PRESSED);

    py::enum_<mouse::Mouse>(m, "Mouse")
        .value("BUTTON_LEFT", mouse::BUTTON_LEFT)
        .value("BUTTON_RIGHT", mouse::BUTTON_RIGHT)
        .value("BUTTON_MIDDLE", mouse::BUTTON_MIDDLE);
}

void BindCamera(py::module_&) {}

namespace {

// The math value types live in zentrova; without it the module still loads,
// but every vector-typed parameter or result fails with a TypeError.
void ImportZentrova() {
    try {
        py::module_::import("zentrova");
    } catch (py::error_already_set const&) {
        // Fetching the error into the exception already cleared it.
        utils::Logger::GetInstance().core_logger()->error(
            "Didn't find required module zentrova. Won't be able to access fields that are zentrova types, it "
            "will likely crash :(");
    }
}

}  // namespace

}  // namespace bindings

PYBIND11_MODULE(renderer_bindings, m) {
    bindings::ImportZentrova();
    bindings::BindWindow(m);
    bindings::BindKeys(m);
    bindings::BindMouse(m);
    bindings::BindShaders(m);
    bindings::BindBuffers(m);
    bindings::BindTextures(m);
    bindings::BindManagers(m);
    bindings::BindCamera(m);
}

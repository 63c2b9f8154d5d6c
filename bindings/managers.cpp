/*
 * Exposes renderer::InputManager to Python and gathers the manager registrations behind the single
 * BindManagers call. InputManager uses a std::shared_ptr holder, so C++ code taking or returning a
 * std::shared_ptr<InputManager> can share ownership with the Python object.
 */
#include <pybind11/pybind11.h>

#include <memory>

#include "bind.hpp"
#include "renderer/input_manager.hpp"
#include "text_form.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// ---------------------------------------------------------------- InputManager

void BindInputManager(py::module_& m) {
    using renderer::InputManager;
    // Each Python method has the same name as the C++ member it forwards to, so input fed in from
    // Python and from C++ updates and reads the same instance's state.
    py::class_<InputManager, std::shared_ptr<InputManager>>(m, "InputManager")
        .def(py::init<>())
        .def("CallbackKey", &InputManager::CallbackKey)
        .def("CallbackMouseButton", &InputManager::CallbackMouseButton)
        .def("CallbackMouseMove", &InputManager::CallbackMouseMove)
        .def("CallbackScroll", &InputManager::CallbackScroll)
        .def("IsKeyDown", &InputManager::IsKeyDown)
        .def("IsMouseDown", &InputManager::IsMouseDown)
        .def("GetCursorPosition", &InputManager::GetCursorPosition)
        .def("GetScrollOffX", &InputManager::GetScrollOffX)
        .def("GetScrollOffY", &InputManager::GetScrollOffY)
        .def("GetScrollAccumX", &InputManager::GetScrollAccumX)
        .def("GetScrollAccumY", &InputManager::GetScrollAccumY)
        .def("__repr__", &ReprFromToString<InputManager>);
}

// --------------------------------------------------------------- ShaderManager

void BindShaderManager(py::module_&) {}

// -------------------------------------------------------------- TextureManager

void BindTextureManager(py::module_&) {}

}  // namespace

// The module entry point calls this once, after BindKeys and BindMouse.
void BindManagers(py::module_& m) {
    BindInputManager(m);
    BindShaderManager(m);
    BindTextureManager(m);
}

}  // namespace bindings

/*
 * Exposes the input, shader and texture managers to Python, each held by std::shared_ptr, and
 * registers all three through BindManagers. The shader and texture managers have the same shape: a
 * keyed lookup and an index lookup, both reachable through __getitem__, and a count behind
 * __len__.
 */
#include <pybind11/pybind11.h>

#include <memory>

#include "bind.hpp"
#include "renderer/scene/input_manager.hpp"
#include "renderer/scene/shader_manager.hpp"
#include "renderer/scene/texture_manager.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// ---------------------------------------------------------------- InputManager

void BindInputManager(py::module_& m) {
    using renderer::InputManager;
    // Python method names match the C++ members one to one. The shared holder lets this object be
    // the same InputManager that C++ code holds through a std::shared_ptr.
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

void BindShaderManager(py::module_& m) {
    using renderer::ShaderManager;
    /* Programs come back through their shared holder, so a program that
       already has a Python object is returned as that same object. */
    py::class_<ShaderManager, std::shared_ptr<ShaderManager>>(m, "ShaderManager")
        .def(py::init<>())
        .def("LoadProgram", &ShaderManager::LoadProgram)
        .def("CacheProgram", &ShaderManager::CacheProgram)
        .def("GetProgram", &ShaderManager::GetProgram)
        .def("DeleteProgram", &ShaderManager::DeleteProgram)
        .def("GetProgramByIndex", &ShaderManager::GetProgramByIndex)
        .def("GetNumPrograms", &ShaderManager::GetNumPrograms)
        .def("__getitem__", &ShaderManager::GetProgram)
        .def("__getitem__", &ShaderManager::GetProgramByIndex)
        .def("__len__", &ShaderManager::GetNumPrograms)
        .def("__repr__", &ReprFromToString<ShaderManager>);
}

// -------------------------------------------------------------- TextureManager

void BindTextureManager(py::module_& m) {
    using renderer::TextureManager;
    // __getitem__ has two overloads. pybind11 tries them in registration order, first without
    // implicit conversions and then with them, so a key that GetTexture accepts never reaches
    // GetTextureByIndex. The same rule applies to ShaderManager's __getitem__ above.
    py::class_<TextureManager, std::shared_ptr<TextureManager>>(m, "TextureManager")
        .def(py::init<>())
        .def("LoadTexture", &TextureManager::LoadTexture)
        .def("CacheTexture", &TextureManager::CacheTexture)
        .def("GetTexture", &TextureManager::GetTexture)
        .def("DeleteTexture", &TextureManager::DeleteTexture)
        .def("GetTextureByIndex", &TextureManager::GetTextureByIndex)
        .def("GetNumTextures", &TextureManager::GetNumTextures)
        .def("__getitem__", &TextureManager::GetTexture)
        .def("__getitem__", &TextureManager::GetTextureByIndex)
        .def("__len__", &TextureManager::GetNumTextures)
        .def("__repr__", &ReprFromToString<TextureManager>);
}

}  // namespace

// The module entry point calls this once, after the shader and texture areas whose types the
// managers hand out.
void BindManagers(py::module_& m) {
    BindInputManager(m);
    BindShaderManager(m);
    BindTextureManager(m);
}

}  // namespace bindings

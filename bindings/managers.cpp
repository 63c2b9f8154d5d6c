#include <pybind11/pybind11.h>

#include "bind.hpp"
#include "renderer/texture_manager.hpp"
#include "text_form.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// ---------------------------------------------------------------- InputManager

void BindInputManager(py::module_&) {}

// --------------------------------------------------------------- ShaderManager

void BindShaderManager(py::module_&) {}

// -------------------------------------------------------------- TextureManager

void BindTextureManager(py::module_& m) {
    using renderer::TextureManager;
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

void BindManagers(py::module_& m) {
    BindInputManager(m);
    BindShaderManager(m);
    BindTextureManager(m);
}

}  // namespace bindings

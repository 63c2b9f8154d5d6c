#pragma once

// The C floors' GL entry points, resolved through EGL on the context current
// when a table is first filled.

#include <EGL/egl.h>

#include <stdexcept>
#include <string>

namespace floor_gl {

template <typename Function>
void Load(Function& function, char const* name) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) throw std::runtime_error("no current EGL context");
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (function == nullptr) throw std::runtime_error(std::string("no GL entry point ") + name);
}

}  // namespace floor_gl

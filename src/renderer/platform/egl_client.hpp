#pragma once

#include <vector>

#include <glad/egl.h>

namespace renderer {

// libEGL's client side, shared by the device list and the headless back-end.

// Loads libEGL and its client functions; throws std::runtime_error naming the library and the
// Debian packages when it cannot be loaded.
void LoadEglClient();

// Whether the space-separated `extensions` list `name` whole.
bool HasEglExtension(const char* extensions, const char* name);

// The devices EGL enumerates, in its order (empty without EGL_EXT_device_enumeration).
std::vector<EGLDeviceEXT> QueryEglDeviceHandles();

}  // namespace renderer

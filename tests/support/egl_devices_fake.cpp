// Test-only: replaces the EGL device list at the one place libKorvane reads it, so that device
// choice can be tested on machines without the devices (no GPU in CI).

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <vector>

#include "renderer/platform/egl_devices.hpp"

namespace py = pybind11;

void BindEglDevicesFake(py::module_& m) {
    // Each device a dict: index, software, and optionally vendor, renderer, drm_node; None restores EGL's list.
    m.def(
        "set_egl_devices",
        [](std::optional<std::vector<py::dict>> const& devices) {
            if (!devices) {
                renderer::SetEglDevicesForTesting(std::nullopt);
                return;
            }
            std::vector<renderer::EglDeviceInfo> fake;
            for (auto const& entry : *devices) {
                renderer::EglDeviceInfo device;
                device.index = entry["index"].cast<int>();
                device.software = entry["software"].cast<bool>();
                device.vendor = entry.contains("vendor") ? entry["vendor"].cast<std::string>() : "";
                device.renderer = entry.contains("renderer") ? entry["renderer"].cast<std::string>() : "";
                device.drm_node = entry.contains("drm_node") ? entry["drm_node"].cast<std::string>() : "";
                fake.push_back(device);
            }
            renderer::SetEglDevicesForTesting(fake);
        },
        py::arg("devices"));
}

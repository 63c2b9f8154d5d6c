#pragma once

#include <optional>
#include <string>
#include <vector>

#include "renderer/api.hpp"

namespace renderer {

// One EGL device (EGL_EXT_device_enumeration), as headless windows can choose it.
struct KORVANE_API EglDeviceInfo {
    int index = 0;          // in EGL's order, which is what RENDERER_EGL_DEVICE=<index> means
    std::string vendor;     // empty where the driver does not say (EGL_EXT_device_query_name)
    std::string renderer;   // likewise
    std::string drm_node;   // the DRM device file, else the render node; empty for none
    bool software = false;  // EGL_MESA_device_software: Mesa's rasteriser on the CPU
};

// The devices EGL lists in this process. This is the one place the list is read, so a test can
// replace it (SetEglDevicesForTesting). Throws std::runtime_error when libEGL cannot be loaded.
KORVANE_API std::vector<EglDeviceInfo> EglDevices();

// While set, EglDevices() returns `devices` instead of asking EGL; std::nullopt asks EGL again.
KORVANE_API void SetEglDevicesForTesting(std::optional<std::vector<EglDeviceInfo>> devices);

// The device a headless window uses, given RENDERER_EGL_DEVICE's value (`request`, empty when unset):
// an index, a DRM node path, or "software". Unset, the first hardware device is preferred to Mesa's
// software path. Returns the device's index, or std::nullopt for Mesa's surfaceless platform (software,
// no device needed). A request that names no device throws std::invalid_argument listing the devices.
KORVANE_API std::optional<int> ChooseEglDevice(std::vector<EglDeviceInfo> const& devices, std::string const& request);

// "0: hardware, NVIDIA Corporation NVIDIA A100, /dev/dri/renderD128"
KORVANE_API std::string DescribeEglDevice(EglDeviceInfo const& device);

// RENDERER_EGL_DEVICE, trimmed; empty when unset.
KORVANE_API std::string RequestedEglDevice();

}  // namespace renderer

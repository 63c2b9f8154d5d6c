/*
 * Lists the EGL devices with their vendor, renderer, DRM node and software flag, and picks one for
 * the RENDERER_EGL_DEVICE request. QueryEglDeviceHandles loads libEGL and enumerates device
 * handles. EglDevices turns each handle into an EglDeviceInfo whose index is its position in that
 * list, unless SetEglDevicesForTesting has installed a list, which is then returned instead.
 * ChooseEglDevice matches a request against these records, and DescribeEglDevice and DeviceList
 * format them for logs and errors.
 */
#include "renderer/platform/egl_devices.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/egl_client.hpp"
#include "process/process_state.hpp"

namespace renderer {

namespace {

// EGL_EXT_device_query_name and EGL_EXT_device_drm_render_node, which glad's headers may predate.
constexpr EGLint kDeviceVendor = 0x3353;    // EGL_VENDOR, as a device string
constexpr EGLint kDeviceRenderer = 0x335F;  // EGL_RENDERER_EXT
constexpr EGLint kDrmDeviceFile = 0x3233;   // EGL_DRM_DEVICE_FILE_EXT
constexpr EGLint kDrmRenderNode = 0x3377;   // EGL_DRM_RENDER_NODE_FILE_EXT

// While g_fake_devices holds a list, EglDevices returns a copy of it without touching EGL; both
// are read and written only under this mutex.
std::mutex g_fake_mutex;
std::optional<std::vector<EglDeviceInfo>> g_fake_devices;

// Empty when the device lacks the extension, the query function is not loaded, or the query
// returns null; callers treat empty as unknown.
std::string DeviceString(EGLDeviceEXT device, const char* extensions, const char* extension, EGLint name) {
    if (!HasEglExtension(extensions, extension) || eglQueryDeviceStringEXT == nullptr) return {};
    const char* value = eglQueryDeviceStringEXT(device, name);
    return value != nullptr ? value : "";
}

EglDeviceInfo Describe(EGLDeviceEXT device, int index) {
    EglDeviceInfo info;
    info.index = index;
    // Null when the device query function is not loaded; HasEglExtension then answers false, so
    // the device counts as hardware with empty strings.
    const char* extensions =
        eglQueryDeviceStringEXT != nullptr ? eglQueryDeviceStringEXT(device, EGL_EXTENSIONS) : nullptr;
    info.software = HasEglExtension(extensions, "EGL_MESA_device_software");
    info.vendor = DeviceString(device, extensions, "EGL_EXT_device_query_name", kDeviceVendor);
    info.renderer = DeviceString(device, extensions, "EGL_EXT_device_query_name", kDeviceRenderer);
    info.drm_node = DeviceString(device, extensions, "EGL_EXT_device_drm", kDrmDeviceFile);
    // Falls back to the render node when no primary node is reported.
    if (info.drm_node.empty()) {
        info.drm_node = DeviceString(device, extensions, "EGL_EXT_device_drm_render_node", kDrmRenderNode);
    }
    return info;
}

// Example: "the devices are 0: hardware; 1: software".
std::string DeviceList(std::vector<EglDeviceInfo> const& devices) {
    if (devices.empty()) return "EGL lists no devices";
    std::string list = "the devices are ";
    for (std::size_t i = 0; i < devices.size(); ++i) {
        list += (i == 0 ? "" : "; ") + DescribeEglDevice(devices[i]);
    }
    return list;
}

// The digit-only check rejects "-1", "+1" and " 1". Fewer than nine digits keeps atoi within int
// range, up to 99,999,999.
bool IsIndex(std::string const& text) {
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

void LoadEglClient() {
    if (gladLoaderLoadEGL(EGL_NO_DISPLAY) == 0) {
        throw std::runtime_error(
            "libEGL.so.1 could not be loaded. Install an EGL implementation (Debian: libegl1 libgl1-mesa-dri)");
    }
}

// Matches whole names only. Searching "EGL_EXT_device_drm" in "EGL_EXT_device_drm_render_node"
// finds a hit followed by '_', which is rejected; the search then resumes one character later.
bool HasEglExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

std::vector<EGLDeviceEXT> QueryEglDeviceHandles() {
    if (process::InheritedWindowing()) {
        throw std::runtime_error(process::ForkedChildMessage("EGL devices cannot be listed"));
    }
    LoadEglClient();
    const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The function pointer is null when libEGL does not provide it, and the client extension must
    // also be listed.
    if (eglQueryDevicesEXT == nullptr || !HasEglExtension(client_extensions, "EGL_EXT_device_enumeration")) {
        return {};
    }
    EGLint count = 0;
    // The first call only counts; the second fills a vector of that size.
    if (!eglQueryDevicesEXT(0, nullptr, &count) || count <= 0) return {};
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (!eglQueryDevicesEXT(count, devices.data(), &count)) return {};
    // The second call may report fewer devices, and the vector is trimmed to that count.
    devices.resize(static_cast<std::size_t>(std::max(count, 0)));
    return devices;
}

std::vector<EglDeviceInfo> EglDevices() {
    {
        std::lock_guard<std::mutex> lock(g_fake_mutex);
        if (g_fake_devices) return *g_fake_devices;
    }
    std::vector<EglDeviceInfo> devices;
    const auto handles = QueryEglDeviceHandles();
    // Each record's index is its position in the handle list, and OpenHeadlessDisplay relies on
    // that.
    for (std::size_t i = 0; i < handles.size(); ++i) devices.push_back(Describe(handles[i], static_cast<int>(i)));
    return devices;
}

void SetEglDevicesForTesting(std::optional<std::vector<EglDeviceInfo>> devices) {
    std::lock_guard<std::mutex> lock(g_fake_mutex);
    g_fake_devices = std::move(devices);
}

// An empty request picks the first hardware device, and "software" the first software device;
// either may give nullopt, for example on an empty list, and the caller then uses the surfaceless
// platform. Any other request that matches nothing throws.
std::optional<int> ChooseEglDevice(std::vector<EglDeviceInfo> const& devices, std::string const& request) {
    const auto find = [&](auto&& matches) -> std::optional<int> {
        const auto found = std::find_if(devices.begin(), devices.end(), matches);
        if (found == devices.end()) return std::nullopt;
        return found->index;
    };
    if (request.empty()) return find([](EglDeviceInfo const& device) { return !device.software; });
    if (request == "software") return find([](EglDeviceInfo const& device) { return device.software; });
    std::optional<int> chosen;
    if (IsIndex(request)) {
        const int index = std::atoi(request.c_str());
        chosen = find([&](EglDeviceInfo const& device) { return device.index == index; });
    } else if (request.front() == '/') {
        chosen = find([&](EglDeviceInfo const& device) { return device.drm_node == request; });
    }
    if (!chosen) {
        throw std::invalid_argument("RENDERER_EGL_DEVICE='" + request +
                                    "' names no EGL device: give a device index, a DRM node path or 'software'; " +
                                    DeviceList(devices));
    }
    return chosen;
}

std::string DescribeEglDevice(EglDeviceInfo const& device) {
    std::string text = std::to_string(device.index) + ": " + (device.software ? "software" : "hardware");
    // A space is inserted only when both vendor and renderer are known.
    const std::string name =
        device.vendor + (device.vendor.empty() || device.renderer.empty() ? "" : " ") + device.renderer;
    if (!name.empty()) text += ", " + name;
    if (!device.drm_node.empty()) text += ", " + device.drm_node;
    return text;
}

// Spaces, tabs and newlines around the value are trimmed; an all-blank value is treated as unset.
std::string RequestedEglDevice() {
    const char* value = std::getenv("RENDERER_EGL_DEVICE");
    std::string text = value != nullptr ? value : "";
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

}  // namespace renderer

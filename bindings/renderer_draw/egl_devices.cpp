// The EGL devices headless windows can use, and the one RENDERER_EGL_DEVICE chooses.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "draw_areas.hpp"
#include "renderer/platform/egl_devices.hpp"

namespace py = pybind11;

namespace draw {

namespace {

py::object TextOrNone(std::string const& text) { return text.empty() ? py::none() : py::object(py::str(text)); }

}  // namespace

void BindEglDevices(py::module_& m) {
    using renderer::EglDeviceInfo;
    py::class_<EglDeviceInfo>(m, "EglDevice")
        .def_readonly("index", &EglDeviceInfo::index)
        .def_property_readonly("vendor", [](EglDeviceInfo const& device) { return TextOrNone(device.vendor); })
        .def_property_readonly("renderer", [](EglDeviceInfo const& device) { return TextOrNone(device.renderer); })
        .def_property_readonly("drm_node", [](EglDeviceInfo const& device) { return TextOrNone(device.drm_node); })
        .def_readonly("software", &EglDeviceInfo::software)
        .def("__repr__",
             [](EglDeviceInfo const& device) { return "EglDevice(" + renderer::DescribeEglDevice(device) + ")"; });
    m.def("egl_devices", &renderer::EglDevices);
    m.def("chosen_egl_device", []() -> py::object {
        const auto devices = renderer::EglDevices();
        const auto chosen = renderer::ChooseEglDevice(devices, renderer::RequestedEglDevice());
        for (auto const& device : devices) {
            if (chosen && device.index == *chosen) return py::cast(device);
        }
        return py::none();
    });
}

}  // namespace draw

// The EGL devices headless windows can use, and the one RENDERER_EGL_DEVICE chooses.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "draw_areas.hpp"
#include "renderer/platform/egl_devices.hpp"

namespace py = pybind11;

namespace draw {

namespace {

// An empty string becomes None in Python, so vendor, renderer and drm_node read None rather than
// ''.
py::object TextOrNone(std::string const& text) { return text.empty() ? py::none() : py::object(py::str(text)); }

// A device travels by value (to Dask workers, through copy): its fields, as
// the properties read them.
py::object DeviceState(renderer::EglDeviceInfo const& device) {
    // The tuple order must match the state[0] to state[4] reads in DeviceFromState. __hash__ also
    // hashes this tuple, so devices that __eq__ finds equal (all five fields the same) hash the
    // same.
    return py::make_tuple(device.index, device.vendor, device.renderer, device.drm_node, device.software);
}

renderer::EglDeviceInfo DeviceFromState(py::object const& value) {
    // A state that is not a tuple raises TypeError naming its type; a list, for example, ends the
    // message with "got list".
    if (!py::isinstance<py::tuple>(value)) {
        throw py::type_error("EglDevice: the pickled state is a tuple of 5 fields, got " +
                             py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    }
    // Borrowing is enough because the value was just checked to be a tuple.
    const auto state = py::reinterpret_borrow<py::tuple>(value);
    // Exactly five fields are required; a 4-tuple raises ValueError "holds 4 fields, not 5".
    if (state.size() != 5) {
        throw py::value_error("EglDevice: the pickled state holds " + std::to_string(state.size()) +
                              " fields, not 5 (index, vendor, renderer, drm_node, software)");
    }
    // Each cast throws if its field does not convert. Strings come back exactly as pickled:
    // TextOrNone only turns empty text into None when a property is read.
    return {state[0].cast<int>(), state[1].cast<std::string>(), state[2].cast<std::string>(),
            state[3].cast<std::string>(), state[4].cast<bool>()};
}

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
             [](EglDeviceInfo const& device) { return "EglDevice(" + renderer::DescribeEglDevice(device) + ")"; })
        .def(py::pickle(&DeviceState, &DeviceFromState))
        .def(
            "__eq__",
            [](EglDeviceInfo const& a, py::object const& other) -> py::object {
                // Returning NotImplemented lets Python try the other operand and then fall back to
                // identity, so comparing with a non-device gives False instead of raising.
                if (!py::isinstance<EglDeviceInfo>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                auto const& b = other.cast<EglDeviceInfo const&>();
                // The same five fields that DeviceState packs for __hash__ are compared here.
                return py::bool_(a.index == b.index && a.vendor == b.vendor && a.renderer == b.renderer &&
                                 a.drm_node == b.drm_node && a.software == b.software);
            },
            py::arg("other"))
        .def("__hash__", [](EglDeviceInfo const& device) { return py::hash(DeviceState(device)); });
    m.def("egl_devices", &renderer::EglDevices);
    m.def("chosen_egl_device", []() -> py::object {
        // The devices are listed again on every call and nothing is cached.
        const auto devices = renderer::EglDevices();
        // ChooseEglDevice yields an optional device index, and the loop returns the listed device
        // with that index. The result is None when nothing is chosen or no listed device has the
        // chosen index.
        const auto chosen = renderer::ChooseEglDevice(devices, renderer::RequestedEglDevice());
        for (auto const& device : devices) {
            if (chosen && device.index == *chosen) return py::cast(device);
        }
        return py::none();
    });
}

}  // namespace draw

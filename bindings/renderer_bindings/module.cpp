// Entry point of renderer_bindings, and the two smallest areas (mouse, camera).

#include <pybind11/pybind11.h>

#include <memory>

#include "bind.hpp"
#include "math/vector_text.hpp"
#include "renderer/scene/camera.hpp"
#include "renderer/scene/input_codes.hpp"
#include "renderer/scene/projection_data.hpp"
#include "support/class_guards.hpp"
#include "support/instance_base_guard.hpp"
#include "support/text_form.hpp"
#include "utils/logger.hpp"

namespace py = pybind11;

namespace bindings {

// Registers ButtonAction and Mouse from their kNamed tables, the same way BindKeys registers its
// codes.
void BindMouse(py::module_& m) {
    BindNamedCodes(m, "ButtonAction", renderer::button_action::kNamed);
    BindNamedCodes(m, "Mouse", renderer::mouse::kNamed);
}

namespace {

// Builds __repr__ text with Python's str.format: each {} is filled in turn with the three vector
// texts and the projection's text.
py::str CameraRepr(renderer::Camera const& camera) {
    // The projection's ToString result is passed through DecodeUtf8 before it is formatted, while
    // the vectors go through math::ToText.
    return py::str("Camera(position={}, target={}, up={}, projection={})")
        .format(math::ToText(camera.GetPosition()), math::ToText(camera.GetTarget()), math::ToText(camera.GetUp()),
                DecodeUtf8(camera.GetProjectionData().ToString()));
}

}  // namespace

// Registers ProjectionType, ProjectionData and Camera, in that order.
void BindCamera(py::module_& m) {
    using renderer::Camera;
    using renderer::eProjectionType;
    using renderer::ProjectionData;
    using Vector3f = math::Vector3<float>;

    // ProjectionType must be registered before ProjectionData, because ProjectionData's projection
    // field holds that enumeration.
    BindNamedCodes(m, "ProjectionType", renderer::EnumNames<renderer::eProjectionType>::kNamed);

    // def_readwrite exposes each field directly, so setting p.fov from Python writes straight into
    // this object's C++ struct.
    py::class_<ProjectionData>(m, "ProjectionData")
        .def(py::init<>())
        .def_readwrite("projection", &ProjectionData::projection)
        .def_readwrite("fov", &ProjectionData::fov)
        .def_readwrite("aspect", &ProjectionData::aspect)
        .def_readwrite("width", &ProjectionData::width)
        .def_readwrite("height", &ProjectionData::height)
        .def_readwrite("near", &ProjectionData::near)
        .def_readwrite("far", &ProjectionData::far)
        .def("__repr__", &ReprFromToString<ProjectionData>);

    // No py::arg names are given, so the four constructor arguments are positional only in effect
    // and show as arg0 to arg3. The vector arguments need zentrova's types to convert.
    py::class_<Camera, std::shared_ptr<Camera>>(m, "Camera")
        .def(py::init<Vector3f const&, Vector3f const&, Vector3f const&, ProjectionData const&>())
        .def("__repr__", &CameraRepr);
}

namespace {

// The math value types live in zentrova; without it the module still loads,
// but every vector-typed parameter or result fails with a TypeError.
void ImportZentrova() {
    // A failed import is only logged, so module initialisation continues without zentrova.
    try {
        // The module object returned here is discarded; only the side effect of importing it is
        // needed.
        py::module_::import("zentrova");
    } catch (py::error_already_set const&) {
        // Fetching the error into the exception already cleared it.
        utils::Logger::GetInstance().core_logger()->error(
            "Didn't find required module zentrova. Won't be able to access fields that are zentrova types, it "
            "will likely crash :(");
    }
}

}  // namespace

}  // namespace bindings

// The order of the Bind calls follows the rule in bind.hpp. The two guards bracket them: one is
// installed before any class exists, and the other runs after all of them.
PYBIND11_MODULE(renderer_bindings, m) {
    // Installed first, so a pickle request with protocol 0 or 1 for any class registered below
    // raises TypeError.
    pybind_support::GuardInstanceBase();
    // The import comes before any binding that uses vector types.
    bindings::ImportZentrova();
    bindings::BindWindow(m);
    bindings::BindKeys(m);
    bindings::BindMouse(m);
    bindings::BindShaders(m);
    bindings::BindBuffers(m);
    bindings::BindTextures(m);
    bindings::BindManagers(m);
    bindings::BindCamera(m);
    // Runs last, once every class registered by the Bind calls above is on m.
    pybind_support::GuardClasses(m);
}

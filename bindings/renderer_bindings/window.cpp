/*
 * Exposes windows to Python: the WindowBackend codes, a plain-value WindowConfig, and a Window
 * class with frame calls, input callbacks, clear colour and read-only state. Python callbacks
 * arrive as Handler objects whose function member is stored in the C++ Window, where the cycle
 * collector cannot see the Python callables. A custom type setup therefore gives the Window type
 * GC slots that visit those callables and clear them. Begin and End, called every frame, get fast
 * paths once the class is defined, and BindWindow registers the parts in dependency order.
 */
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>

#include "bind.hpp"
#include "math/vector_text.hpp"
#include "python_handler.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/platform/window.hpp"
#include "renderer/platform/window_config.hpp"
#include "support/fast_method.hpp"
#include "support/instance_access.hpp"
#include "support/numpy_convert.hpp"
#include "support/text_form.hpp"
#include "utils/logger.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// Multi-line text form; the title sits in quotes, and clear_color arrives as text already
// formatted by math::ToText.
constexpr const char* kWindowConfigTemplate =
    "<WindowConfig\n  title: \"{}\"\n  width: {}\n  height: {}\n  backend: {}\n  clear_color: {}\n"
    "  gl_version_major: {}\n  gl_version_minor: {}\n>";

constexpr const char* kWindowTemplate =
    "<Window\n  title: \"{}\"\n  active: {}\n  width: {}\n  height: {}\n  clear_color: {}\n  backend: {}\n>";

// The colour and the backend are turned into text before format, so every placeholder receives a
// str, a number or a bool.
py::str WindowConfigRepr(renderer::WindowConfig const& config) {
    const auto clear_color = math::ToText(config.clear_color);
    const auto backend = DecodeUtf8(renderer::ToString(config.backend));
    return py::str(kWindowConfigTemplate)
        .format(DecodeUtf8(config.title), config.width, config.height, backend, clear_color, config.gl_version_major,
                config.gl_version_minor);
}

py::str WindowRepr(renderer::Window const& window) {
    const auto backend = DecodeUtf8(renderer::ToString(window.GetBackend()));
    const auto clear_color = math::ToText(window.GetClearColor());
    return py::str(kWindowTemplate)
        .format(DecodeUtf8(window.GetTitle()), window.IsActive(), window.GetWidth(), window.GetHeight(), clear_color,
                backend);
}

using KeyHandler = Handler<void(int, int, int)>;
using MouseButtonHandler = Handler<void(int, int, double, double)>;
using MouseMoveHandler = Handler<void(double, double)>;
using ScrollHandler = Handler<void(double, double)>;
using ResizeHandler = Handler<void(int, int)>;

// The Window behind a Python instance, or null before __init__ ran.
renderer::Window* InstanceWindow(PyObject* self) { return InitialisedInstance<renderer::Window>(self); }

// A handler that refers to its own window (the usual "close on Escape")
// makes a cycle through C++: the collector sees it through these two.
int TraverseWindow(PyObject* self, visitproc visit, void* arg) {
    // Instances of a heap type hold a reference to their type, and a heap type's traverse function
    // must report it.
    Py_VISIT(Py_TYPE(self));
    // Before __init__ there is no Window, so only the type is visited.
    if (renderer::Window const* window = InstanceWindow(self)) {
        // Each registered callback is asked for its Python callable; Py_VISIT passes over a null
        // pointer, so an empty slot adds nothing.
        Py_VISIT(KeyHandler::Callable(window->GetKeyboardCallback()));
        Py_VISIT(MouseButtonHandler::Callable(window->GetMouseButtonCallback()));
        Py_VISIT(MouseMoveHandler::Callable(window->GetMouseMoveCallback()));
        Py_VISIT(ScrollHandler::Callable(window->GetScrollCallback()));
        Py_VISIT(ResizeHandler::Callable(window->GetResizeCallback()));
    }
    // Zero tells the collector that the traversal completed.
    return 0;
}

// Replacing each callback with an empty one drops the Window's references to the Python callables,
// which is how the collector breaks a cycle between a window and its handler.
int ClearWindow(PyObject* self) {
    if (renderer::Window* window = InstanceWindow(self)) {
        window->RegisterKeyboardCallback({});
        window->RegisterMouseButtonCallback({});
        window->RegisterMouseMoveCallback({});
        window->RegisterScrollCallback({});
        window->RegisterResizeCallback({});
    }
    return 0;
}

// pybind11 calls this while creating the Window type, before any instance exists, so the GC flag
// and both slots apply to every instance of the type.
void CollectWindows(PyHeapTypeObject* heap_type) {
    auto* type = &heap_type->ht_type;
    // Without this flag the interpreter does not track the instances, and tp_traverse and tp_clear
    // are never called.
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = &TraverseWindow;
    type->tp_clear = &ClearWindow;
}

void BindWindowBackend(py::module_& m) {
    BindNamedCodes(m, "WindowBackend", renderer::EnumNames<renderer::eWindowBackend>::kNamed);
}

void BindWindowConfig(py::module_& m) {
    using renderer::WindowConfig;
    // Registered without a shared_ptr holder; each field is exposed for reading and writing on its
    // own.
    py::class_<WindowConfig>(m, "WindowConfig")
        .def(py::init<>())
        .def_readwrite("clear_color", &WindowConfig::clear_color)
        .def_readwrite("backend", &WindowConfig::backend)
        .def_readwrite("width", &WindowConfig::width)
        .def_readwrite("height", &WindowConfig::height)
        .def_readwrite("title", &WindowConfig::title)
        .def_readwrite("gl_version_major", &WindowConfig::gl_version_major)
        .def_readwrite("gl_version_minor", &WindowConfig::gl_version_minor)
        .def("__repr__", &WindowConfigRepr);
}

void BindWindowClass(py::module_& m) {
    using renderer::Window;
    // custom_type_setup runs CollectWindows on this class as it is created.
    auto window_class =
        py::class_<Window, std::shared_ptr<Window>>(m, "Window", py::custom_type_setup(&CollectWindows))
            .def(py::init<renderer::WindowConfig>())
            .def(py::init<int, int, renderer::eWindowBackend>(), py::arg("width"), py::arg("height"),
                 py::arg("backend") = renderer::eWindowBackend::TYPE_GLFW)
            .def("EnableCursor", &Window::EnableCursor)
            .def("DisableCursor", &Window::DisableCursor)
            .def("Begin", &Window::Begin)
            .def("End", &Window::End)
            .def("RequestClose", &Window::RequestClose)
            .def("RegisterKeyboardCallback",
                 [](Window& window, KeyHandler const& handler) { window.RegisterKeyboardCallback(handler.function); })
            .def("RegisterMouseButtonCallback",
                 [](Window& window, MouseButtonHandler const& handler) {
                     // Only the wrapped function reaches the Window; TraverseWindow later recovers
                     // the Python callable from it through MouseButtonHandler::Callable.
                     window.RegisterMouseButtonCallback(handler.function);
                 })
            .def("RegisterMouseMoveCallback",
                 [](Window& window, MouseMoveHandler const& handler) {
                     window.RegisterMouseMoveCallback(handler.function);
                 })
            .def("RegisterScrollCallback",
                 [](Window& window, ScrollHandler const& handler) { window.RegisterScrollCallback(handler.function); })
            .def("RegisterResizeCallback",
                 [](Window& window, ResizeHandler const& handler) { window.RegisterResizeCallback(handler.function); })
            .def("SetClearColor",
                 [](Window& window, FloatArray const& color) { window.SetClearColor(nparray_to_vector<4>(color)); })
            .def_property_readonly("active", &Window::IsActive)
            .def_property_readonly("clear_color", &Window::GetClearColor)
            .def_property_readonly("width", &Window::GetWidth)
            .def_property_readonly("height", &Window::GetHeight)
            .def_property_readonly("title", [](Window const& window) { return DecodeUtf8(window.GetTitle()); })
            .def_property_readonly("backend", &Window::GetBackend)
            .def("__repr__", &WindowRepr);
    // Begin and End run every frame, so they are rerouted onto the fast-call path after their
    // regular definitions above.
    UseFastPath<&Window::Begin>(window_class, "Begin");
    UseFastPath<&Window::End>(window_class, "End");
}

}  // namespace

void BindWindow(py::module_& m) {
    /* WindowBackend must exist before WindowConfig and Window name it in signatures and defaults */
    BindWindowBackend(m);
    BindWindowConfig(m);
    BindWindowClass(m);
    // The one private CPython call of the module: which one this build uses.
    utils::Logger::GetInstance().core_logger()->debug("interpreter-finalizing check: {}", kFinalizingCheck);
}

}  // namespace bindings

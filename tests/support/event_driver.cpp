// Test-only module (renderer_test_support._event_driver): drives a
// renderer::Window's event handlers through Window::Deliver…, the way the
// windowing system would. Each function takes a renderer_bindings.Window (the
// type registry is shared, so it arrives as the window's own shared pointer)
// and, with on_thread=True, delivers from a std::thread that it starts and
// joins with the interpreter lock released, as a renderer thread would. A
// handler's exception is raised by the call.

#include <pybind11/pybind11.h>

#include <exception>
#include <memory>
#include <thread>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "renderer/platform/window.hpp"

namespace py = pybind11;

namespace {

using WindowPtr = std::shared_ptr<renderer::Window>;

template <typename Deliver>
void Run(bool on_thread, Deliver&& deliver) {
    if (!on_thread) {
        deliver();
        return;
    }
    std::exception_ptr failure;
    {
        // The handler takes the lock on the worker thread; holding it here
        // while joining would deadlock.
        py::gil_scoped_release release;
        std::thread worker([&] {
            try {
                deliver();
#if defined(__GLIBCXX__)
            } catch (abi::__forced_unwind&) {
                throw;  // the interpreter ends this thread at exit
#endif
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
    }
    if (failure) std::rethrow_exception(failure);
}

renderer::Window& Require(WindowPtr const& window) {
    if (!window) throw py::type_error("a renderer_bindings.Window is required, not None");
    return *window;
}

}  // namespace

void BindEglDevicesFake(py::module_& m);  // egl_devices_fake.cpp

PYBIND11_MODULE(_event_driver, m) {
    /* the package imports renderer_bindings before this module: it registers Window */
    BindEglDevicesFake(m);

    m.def(
        "deliver_key",
        [](WindowPtr window, int key, int action, int mods, bool on_thread) {
            renderer::Window& target = Require(window);
            Run(on_thread, [&] { target.DeliverKey(key, action, mods); });
        },
        py::arg("window"), py::arg("key"), py::arg("action"), py::arg("mods"), py::kw_only(),
        py::arg("on_thread") = false);
    m.def(
        "deliver_mouse_button",
        [](WindowPtr window, int button, int action, double x, double y, bool on_thread) {
            renderer::Window& target = Require(window);
            Run(on_thread, [&] { target.DeliverMouseButton(button, action, x, y); });
        },
        py::arg("window"), py::arg("button"), py::arg("action"), py::arg("x"), py::arg("y"), py::kw_only(),
        py::arg("on_thread") = false);
    m.def(
        "deliver_mouse_move",
        [](WindowPtr window, double x, double y, bool on_thread) {
            renderer::Window& target = Require(window);
            Run(on_thread, [&] { target.DeliverMouseMove(x, y); });
        },
        py::arg("window"), py::arg("x"), py::arg("y"), py::kw_only(), py::arg("on_thread") = false);
    m.def(
        "deliver_scroll",
        [](WindowPtr window, double x_offset, double y_offset, bool on_thread) {
            renderer::Window& target = Require(window);
            Run(on_thread, [&] { target.DeliverScroll(x_offset, y_offset); });
        },
        py::arg("window"), py::arg("x_offset"), py::arg("y_offset"), py::kw_only(), py::arg("on_thread") = false);
    m.def(
        "deliver_resize",
        [](WindowPtr window, int width, int height, bool on_thread) {
            renderer::Window& target = Require(window);
            Run(on_thread, [&] { target.DeliverResize(width, height); });
        },
        py::arg("window"), py::arg("width"), py::arg("height"), py::kw_only(), py::arg("on_thread") = false);
}

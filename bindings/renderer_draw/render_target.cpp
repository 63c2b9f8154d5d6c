// RenderTarget (offscreen framebuffers, MSAA, float colour, readback) and
// read_pixels (the window's own colour buffer).

#include "renderer/gl/render_target.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "draw_areas.hpp"
#include "out_array.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/readback.hpp"
#include "renderer/image/image_encoder.hpp"
#include "renderer/platform/window.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_access.hpp"
#include "support/numpy_convert.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::eColorFormat;
using renderer::RenderTarget;

eColorFormat ColorFormatFromName(std::string const& name) {
    for (auto format : {eColorFormat::RGBA8, eColorFormat::RGBA16F, eColorFormat::RGBA32F}) {
        if (name == renderer::ToString(format)) return format;
    }
    throw py::value_error("RenderTarget color_format '" + name + "' is not one of 'rgba8', 'rgba16f', 'rgba32f'");
}

bool HoldsFloats(RenderTarget const& target) { return target.GetColorFormat() != eColorFormat::RGBA8; }

py::array NewColorArray(RenderTarget const& target) {
    const py::ssize_t shape[3] = {target.GetHeight(), target.GetWidth(), 4};
    if (HoldsFloats(target)) return py::array_t<float>(shape);
    return py::array_t<std::uint8_t>(shape);
}

py::array Read(RenderTarget& target) {
    py::array pixels = NewColorArray(target);
    target.ReadColor(pixels.mutable_data(), static_cast<std::size_t>(pixels.nbytes()));
    return pixels;
}

// The caller's array is written in place: it must be exactly what read() would return.
void ReadInto(RenderTarget& target, py::handle out) {
    const bool dense =
        HoldsFloats(target) ? bindings::IsDenseArrayOf<float>(out) : bindings::IsDenseArrayOf<std::uint8_t>(out);
    if (void* data =
            dense ? bindings::WriteableDataOfShape(out, {target.GetHeight(), target.GetWidth(), 4}) : nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(target.GetWidth()) *
                                  static_cast<std::size_t>(target.GetHeight()) *
                                  static_cast<std::size_t>(target.GetColorPixelBytes());
        target.ReadColor(data, bytes);
        return;
    }
    throw py::value_error("RenderTarget.read_into needs a writeable C-contiguous " +
                          std::string(HoldsFloats(target) ? "float32" : "uint8") + " array of shape (" +
                          std::to_string(target.GetHeight()) + ", " + std::to_string(target.GetWidth()) + ", 4), got " +
                          DescribeArray(out));
}

// read_into on an instance of exactly RenderTarget skips pybind11's dispatch,
// so a readback allocates nothing; every other call goes to pybind11.
PyObject* FastReadInto(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    if (nargs == 2 && kwnames == nullptr) {
        if (auto* target = bindings::fast::ExactInstance<RenderTarget>(args[0])) {
            return bindings::fast::ResultOrError([&] {
                ReadInto(*target, args[1]);
                return py::none();
            });
        }
    }
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

py::array ReadDepth(RenderTarget& target) {
    py::array_t<float> depth({target.GetHeight(), target.GetWidth()});
    target.ReadDepth(depth.mutable_data(), static_cast<std::size_t>(depth.nbytes()));
    return std::move(depth);
}

// A notebook shows the last frame; float targets are clamped to 0 .. 1 first.
py::bytes ReprPng(RenderTarget& target) {
    py::array pixels = Read(target);
    if (HoldsFloats(target)) {
        pixels = pixels.attr("clip")(0.0, 1.0).attr("__mul__")(255.0).attr("round")().attr("astype")("uint8");
    }
    const auto dense = py::array_t<std::uint8_t, py::array::c_style>::ensure(pixels);
    const renderer::ImageView image{target.GetWidth(), target.GetHeight(), 4, dense.data()};
    const auto encoded = renderer::EncodePng(image);
    return py::bytes(reinterpret_cast<char const*>(encoded.data()), encoded.size());
}

void BindRenderTargetClass(py::module_& m) {
    auto target_class =
        py::class_<RenderTarget, std::shared_ptr<RenderTarget>>(m, "RenderTarget")
            .def(py::init([](int width, int height, int samples, std::string const& color_format, bool depth) {
                     const eColorFormat format = ColorFormatFromName(color_format);
                     return std::make_shared<RenderTarget>(width, height, samples, format, depth);
                 }),
                 py::arg("width"), py::arg("height"), py::arg("samples") = 0, py::arg("color_format") = "rgba8",
                 py::arg("depth") = true)
            .def("Begin", &RenderTarget::Begin)
            .def("End", &RenderTarget::End)
            .def("__enter__",
                 [](std::shared_ptr<RenderTarget> const& target) {
                     target->Begin();
                     return target;
                 })
            .def("__exit__",
                 [](RenderTarget& target, py::object const&, py::object const&, py::object const&) { target.End(); })
            .def("read", &Read)
            .def(
                "read_into", [](RenderTarget& target, OutArray const& out) { ReadInto(target, out.object); },
                py::arg("out"))
            .def("read_depth", &ReadDepth)
            .def("_repr_png_", &ReprPng)
            .def_property_readonly("width", &RenderTarget::GetWidth)
            .def_property_readonly("height", &RenderTarget::GetHeight)
            .def_property_readonly("samples", &RenderTarget::GetSamples)
            .def_property_readonly(
                "color_format", [](RenderTarget const& target) { return renderer::ToString(target.GetColorFormat()); })
            .def_property_readonly("depth", &RenderTarget::HasDepth)
            .def_property_readonly("active", &RenderTarget::IsActive)
            .def_property_readonly("opengl_id", &RenderTarget::GetFramebufferId)
            .def_property_readonly("color_texture", &RenderTarget::GetColorTexture)
            .def_property("clear_color", &RenderTarget::GetClearColor,
                          [](RenderTarget& target, bindings::FloatArray const& color) {
                              target.SetClearColor(bindings::nparray_to_vector<4>(color));
                          })
            .def("__repr__", &bindings::ReprFromToString<RenderTarget>);
    bindings::InstallFastMethod(target_class, "read_into", &FastReadInto);
}

py::array ReadPixels(renderer::Window const& window) {
    // Another window's Begin() may have run since: its framebuffer is not this window's.
    if (!window.IsContextCurrent()) {
        throw std::runtime_error("read_pixels: the window's OpenGL context is not current: call its Begin() first");
    }
    py::array_t<std::uint8_t> pixels({window.GetHeight(), window.GetWidth(), 4});
    renderer::ReadWindowPixels(window.GetWidth(), window.GetHeight(), pixels.mutable_data(),
                               static_cast<std::size_t>(pixels.nbytes()));
    return std::move(pixels);
}

}  // namespace

void BindRenderTarget(py::module_& m) {
    BindRenderTargetClass(m);
    m.def("read_pixels", &ReadPixels, py::arg("window"));
}

}  // namespace draw

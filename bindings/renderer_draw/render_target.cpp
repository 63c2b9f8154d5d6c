// RenderTarget (offscreen framebuffers, MSAA, float colour, readback) and
// read_pixels (the window's own colour buffer).

#include "renderer/gl/render_target.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "argument_cast.hpp"
#include "colour_values.hpp"
#include "display.hpp"
#include "draw_areas.hpp"
#include "out_array.hpp"
#include "pixel_arrays.hpp"
#include "renderer/gl/readback.hpp"
#include "renderer/platform/window.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_access.hpp"
#include "support/numpy_convert.hpp"
#include "support/releasable.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::eDepthAttachment;
using renderer::PixelFormat;
using renderer::PixelRect;
using renderer::RenderTarget;
using renderer::TextureAttachment;
using renderer::TypedTexture;

// A single str gives one colour attachment. Anything else must convert to a list of strings
// (pybind11 also takes a tuple), otherwise TypeError naming the type. Each name is resolved by
// PixelFormatNamed, and an empty list gives no formats.
std::vector<PixelFormat const*> ColorFormatsFrom(py::handle value) {
    std::vector<std::string> names;
    if (py::isinstance<py::str>(value)) {
        names.push_back(TextArgument(value, "RenderTarget color_format"));
    } else {
        try {
            names = value.cast<std::vector<std::string>>();
        } catch (py::cast_error const&) {
            throw py::type_error("RenderTarget color_format takes a format name or a list of them, got " +
                                 std::string(Py_TYPE(value.ptr())->tp_name));
        }
    }
    std::vector<PixelFormat const*> formats;
    for (auto const& name : names) formats.push_back(&renderer::PixelFormatNamed(name));
    return formats;
}

eDepthAttachment DepthFrom(py::handle value) {
    // The bool test comes first: True is a depth renderbuffer and False is none.
    if (PyBool_Check(value.ptr())) return value.cast<bool>() ? eDepthAttachment::RENDERBUFFER : eDepthAttachment::NONE;
    // Three names are recognised. Any other string, and any other type, falls through to the
    // ValueError.
    if (py::isinstance<py::str>(value)) {
        const auto name = TextArgument(value, "RenderTarget depth");
        if (name == "texture") return eDepthAttachment::TEXTURE;
        if (name == "stencil") return eDepthAttachment::STENCIL;
        if (name == "depth32f_stencil8") return eDepthAttachment::FLOAT_STENCIL;
    }
    throw py::value_error("RenderTarget depth takes True, False, 'texture', 'stencil' or 'depth32f_stencil8', got " +
                          py::repr(value).cast<std::string>());
}

// The inverse of DepthFrom, so target.depth gives back a value the constructor accepts. The
// trailing None is reached only for an enum value that is not listed.
py::object DepthValue(RenderTarget const& target) {
    switch (target.GetDepth()) {
        case eDepthAttachment::NONE:
            return py::bool_(false);
        case eDepthAttachment::RENDERBUFFER:
            return py::bool_(true);
        case eDepthAttachment::TEXTURE:
            return py::str("texture");
        case eDepthAttachment::STENCIL:
            return py::str("stencil");
        case eDepthAttachment::FLOAT_STENCIL:
            return py::str("depth32f_stencil8");
    }
    return py::none();
}

std::size_t Attachment(RenderTarget const& target, int attachment) {
    // The zero-count case is tested first. It also keeps the range message below from computing 0
    // - 1 on an unsigned count.
    if (target.GetAttachmentCount() == 0) {
        throw py::value_error(
            "RenderTarget has no colour attachment (made with depth only): read_depth() reads what it holds");
    }
    // With 2 attachments, attachment 2 gives "0 .. 1, not 2", and a negative index is caught
    // before the unsigned comparison.
    if (attachment < 0 || static_cast<std::size_t>(attachment) >= target.GetAttachmentCount()) {
        throw py::value_error("RenderTarget has colour attachments 0 .. " +
                              std::to_string(target.GetAttachmentCount() - 1) + ", not " + std::to_string(attachment));
    }
    return static_cast<std::size_t>(attachment);
}

// (x, y, width, height) as four integers, x from the left and y from the top
// row (the rows reads give); None is the whole target. The target checks
// that it lies inside.
PixelRect RectFrom(RenderTarget const& target, py::handle rect) {
    // None reads the whole target. Anything else is validated only as four integers; CheckRect
    // does the bounds check.
    if (rect.is_none()) return target.Whole();
    return RectOf(rect, "RenderTarget rect");
}

std::vector<py::ssize_t> ReadShape(RenderTarget const& target, std::size_t attachment, PixelRect const& rect) {
    // Rows first, then columns, then channels. A 640x480 rgba rect gives (480, 640, 4), and a
    // single-channel format drops the axis, giving (480, 640). This matches what Read allocates
    // through NewPixelArray with channel_axis false.
    std::vector<py::ssize_t> shape{rect.height, rect.width};
    const int channels = target.GetColorFormat(attachment).channels;
    if (channels > 1) shape.push_back(channels);
    return shape;
}

py::array Read(RenderTarget& target, int attachment, py::handle rect_value) {
    const std::size_t index = Attachment(target, attachment);
    const PixelRect rect = RectFrom(target, rect_value);
    // The rect is checked before anything is allocated, so a bad rect costs no array.
    target.CheckRect(rect);
    py::array pixels = NewPixelArray(target.GetReadScalar(index), {rect.height, rect.width},
                                     target.GetColorFormat(index).channels, false);
    // The array is exactly nbytes long and filled top row first, so pixels[0] is the top row of
    // rect.
    target.ReadColor(attachment, pixels.mutable_data(), static_cast<std::size_t>(pixels.nbytes()),
                     renderer::eRowOrder::TOP_FIRST, rect);
    return pixels;
}

// The caller's array is written in place: it must be exactly what read()
// would return, or that array's rows reversed (`a[::-1]`), which GL fills in
// its own bottom-to-top order, without reversing them itself.
void ReadInto(RenderTarget& target, py::handle out, int attachment, PixelRect const& rect) {
    const std::size_t index = Attachment(target, attachment);
    target.CheckRect(rect);
    const py::dtype dtype = DtypeOf(target.GetReadScalar(index));
    const std::vector<py::ssize_t> shape = ReadShape(target, index, rect);
    const std::size_t pixel_bytes = target.GetReadPixelBytes(index);
    // Bytes the read writes. For example, a 640x480 rect at 4 bytes per pixel is 1,228,800.
    const std::size_t bytes =
        static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * pixel_bytes;
    // The dtype is compared by object identity (`is`), not by equality.
    if (bindings::IsNdarray(out) && py::reinterpret_borrow<py::array>(out).dtype().is(dtype)) {
        // First case: a writeable dense array in read order, filled top row first from its start.
        if (void* data = bindings::WriteableDenseDataOfShape(out, shape)) {
            target.ReadColor(attachment, data, bytes, renderer::eRowOrder::TOP_FIRST, rect);
            return;
        }
        // Bytes per channel, e.g. 16 / 4 = 4 for four float32 channels. It lets the row-reversed
        // check verify a's strides.
        const std::size_t item_bytes = pixel_bytes / static_cast<std::size_t>(target.GetColorFormat(index).channels);
        // For a = b[::-1], the lowest address holds a's last row. Filling it bottom row first
        // leaves a[0] as the top row, the same as read().
        if (void* lowest = bindings::WriteableRowReversedDataOfShape(out, shape, item_bytes)) {
            target.ReadColor(attachment, lowest, bytes, renderer::eRowOrder::BOTTOM_FIRST, rect);
            return;
        }
    }
    // Every other case ends in one ValueError that gives the required dtype and shape, e.g. "(480,
    // 640, 4)", and describes what was passed.
    std::string shape_text;
    for (auto extent : shape) shape_text += (shape_text.empty() ? "" : ", ") + std::to_string(extent);
    throw py::value_error("RenderTarget.read_into needs a writeable C-contiguous " +
                          py::str(py::handle(dtype)).cast<std::string>() + " array of shape (" + shape_text +
                          ") or its rows reversed (a[::-1]), got " + DescribeArray(out));
}

// read_into on an instance of exactly RenderTarget skips pybind11's dispatch,
// so a readback allocates nothing; every other call goes to pybind11.
PyObject* FastReadInto(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Only read_into(out), given positionally on an exact RenderTarget, is taken here, with
    // attachment 0 and the whole target. Keywords, extra arguments and subclasses go to
    // `fallback`.
    if (nargs == 2 && kwnames == nullptr) {
        if (auto* target = bindings::fast::ExactInstance<RenderTarget>(args[0])) {
            return bindings::fast::ResultOrError([&] {
                ReadInto(*target, args[1], 0, target->Whole());
                return py::none();
            });
        }
    }
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

py::array ReadDepth(RenderTarget& target, py::handle rect_value) {
    const PixelRect rect = RectFrom(target, rect_value);
    target.CheckRect(rect);
    // One float32 per pixel, shaped (rows, columns). No attachment check is made, so depth-only
    // targets can be read.
    py::array_t<float> depth({rect.height, rect.width});
    target.ReadDepth(depth.mutable_data(), static_cast<std::size_t>(depth.nbytes()), rect);
    return std::move(depth);
}

// A depth-only target shows its depth; a layered one has no single picture.
py::object Picture(RenderTarget& target) {
    // A layered target returns None, which gives no PNG.
    if (target.IsLayered()) return py::none();
    // A depth-only target shows its depth. Otherwise attachment 0 is shown, with alpha as
    // show_alpha says.
    if (target.GetAttachmentCount() == 0) return DisplayPng(ReadDepth(target, py::none()), false);
    return DisplayPng(Read(target, 0, py::none()), target.GetShowAlpha());
}

// One from_textures entry: a texture (a Texture2D's image; every layer of the
// others), (texture, layer), or (texture, {"layer": i, "level": n}) with
// either key left out.
TextureAttachment AttachmentFrom(py::handle entry, std::string const& what) {
    // fail always throws. Its return type only lets it appear in the return statements below.
    auto fail = [&]() -> TextureAttachment {
        throw py::type_error(what + " takes a texture, (texture, layer) or (texture, {'layer': i, 'level': n}), got " +
                             py::repr(entry).cast<std::string>());
    };
    if (py::isinstance<TypedTexture>(entry)) return {entry.cast<std::shared_ptr<TypedTexture>>(), 0, -1};
    if (!py::isinstance<py::tuple>(entry) || py::len(entry) != 2) return fail();
    const auto pair = py::reinterpret_borrow<py::tuple>(entry);
    if (!py::isinstance<TypedTexture>(pair[0])) return fail();
    // The tuple form starts from layer 0 and kAllLayers. A dict that names neither key keeps these
    // values.
    TextureAttachment attachment{pair[0].cast<std::shared_ptr<TypedTexture>>(), 0, TextureAttachment::kAllLayers};
    if (py::isinstance<py::dict>(pair[1])) {
        for (auto const& [key, value] : py::reinterpret_borrow<py::dict>(pair[1])) {
            // A non-str key becomes the empty name and so reaches the "options are" error.
            const std::string name = py::isinstance<py::str>(key) ? key.cast<std::string>() : std::string();
            if (name == "level") {
                attachment.level = IntOf(value, what + " level");
            } else if (name == "layer") {
                attachment.layer = IntOf(value, what + " layer");
                // A negative layer is refused. The level is not range-checked here.
                if (attachment.layer < 0) {
                    throw py::value_error(what + " layer must not be negative, got " +
                                          std::to_string(attachment.layer));
                }
            } else {
                throw py::value_error(what + " options are 'layer' and 'level', got " +
                                      py::repr(key).cast<std::string>());
            }
        }
        return attachment;
    }
    // A second element that is not a dict must be a layer integer, e.g. (tex, 3).
    attachment.layer = IntOf(pair[1], what + " layer");
    if (attachment.layer < 0) {
        throw py::value_error(what + " layer must not be negative, got " + std::to_string(attachment.layer));
    }
    return attachment;
}

std::shared_ptr<RenderTarget> FromTextures(py::handle colors, py::handle depth) {
    std::vector<TextureAttachment> attachments;
    if (!colors.is_none()) {
        // Only a list is taken, so a tuple of textures raises TypeError. None, like the default
        // empty list, means no colour textures.
        if (!py::isinstance<py::list>(colors)) {
            throw py::type_error("RenderTarget.from_textures colors takes a list of textures, got " +
                                 std::string(Py_TYPE(colors.ptr())->tp_name));
        }
        const auto list = py::reinterpret_borrow<py::list>(colors);
        for (std::size_t i = 0; i < list.size(); ++i) {
            attachments.push_back(AttachmentFrom(list[i], "colors[" + std::to_string(i) + "]"));
        }
    }
    if (depth.is_none())
        return std::make_shared<RenderTarget>(attachments, TextureAttachment{}, eDepthAttachment::NONE);
    // A bool or str goes through DepthFrom, but 'texture' is refused because texture depth needs
    // an actual texture. Any other object is read as a depth texture entry.
    if (PyBool_Check(depth.ptr()) || py::isinstance<py::str>(depth)) {
        const eDepthAttachment kind = DepthFrom(depth);
        if (kind == eDepthAttachment::TEXTURE) {
            throw py::value_error("RenderTarget.from_textures depth takes a depth texture itself, not 'texture'");
        }
        return std::make_shared<RenderTarget>(attachments, TextureAttachment{}, kind);
    }
    return std::make_shared<RenderTarget>(attachments, AttachmentFrom(depth, "depth"), eDepthAttachment::TEXTURE);
}

void BindRenderTargetClass(py::module_& m) {
    auto target_class =
        py::class_<RenderTarget, std::shared_ptr<RenderTarget>>(m, "RenderTarget")
            .def(py::init(
                     [](int width, int height, int samples, py::object const& color_format, py::object const& depth) {
                         // The defaults are one rgba8 attachment and a depth renderbuffer
                         // (depth=True), without multisampling.
                         return std::make_shared<RenderTarget>(width, height, samples, ColorFormatsFrom(color_format),
                                                               DepthFrom(depth));
                     }),
                 py::arg("width"), py::arg("height"), py::arg("samples") = 0, py::arg("color_format") = "rgba8",
                 py::arg("depth") = true)
            .def("Begin", &RenderTarget::Begin)
            .def("End", &RenderTarget::End)
            .def("__enter__",
                 [](std::shared_ptr<RenderTarget> const& target) {
                     // __enter__ returns the same shared_ptr as the target it was given. __exit__
                     // always calls End and, by returning None, lets exceptions propagate.
                     target->Begin();
                     return target;
                 })
            .def("__exit__",
                 [](RenderTarget& target, py::object const&, py::object const&, py::object const&) { target.End(); })
            .def_static("from_textures", &FromTextures, py::kw_only(), py::arg("colors") = py::list(),
                        py::arg("depth") = py::none())
            .def(
                "read",
                [](RenderTarget& target, int attachment, py::object const& rect) {
                    return Read(target, attachment, rect);
                },
                py::arg("attachment") = 0, py::kw_only(), py::arg("rect") = py::none())
            .def(
                "read_into",
                [](RenderTarget& target, OutArray const& out, int attachment, py::object const& rect) {
                    // OutArray hands over the caller's array unconverted. The rect is converted
                    // before ReadInto checks the array.
                    ReadInto(target, out.object, attachment, RectFrom(target, rect));
                },
                py::arg("out"), py::arg("attachment") = 0, py::kw_only(), py::arg("rect") = py::none())
            .def(
                "read_depth", [](RenderTarget& target, py::object const& rect) { return ReadDepth(target, rect); },
                py::kw_only(), py::arg("rect") = py::none())
            .def("_repr_png_",
                 [](RenderTarget& target) { return ReadForDisplay(target.Context(), [&] { return Picture(target); }); })
            .def_property_readonly("width", &RenderTarget::GetWidth)
            .def_property_readonly("height", &RenderTarget::GetHeight)
            .def_property_readonly("samples", &RenderTarget::GetSamples)
            .def_property_readonly("color_format",
                                   [](RenderTarget const& target) -> py::object {
                                       // One attachment gives a str. Otherwise a list is returned,
                                       // which is empty for a depth-only target, mirroring what
                                       // the constructor accepts.
                                       if (target.GetAttachmentCount() == 1) {
                                           return py::str(target.GetColorFormat(0).name);
                                       }
                                       py::list names;
                                       for (std::size_t i = 0; i < target.GetAttachmentCount(); ++i) {
                                           names.append(target.GetColorFormat(i).name);
                                       }
                                       return std::move(names);
                                   })
            .def_property_readonly("depth", &DepthValue)
            .def_property_readonly("active", &RenderTarget::IsActive)
            .def_property_readonly("opengl_id", &RenderTarget::GetFramebufferId)
            .def_property_readonly("color_texture", &RenderTarget::GetColorTexture)
            .def_property_readonly("color_textures", &RenderTarget::GetColorTextures)
            .def_property_readonly("depth_texture", &RenderTarget::GetDepthTexture)
            .def_property("show_alpha", &RenderTarget::GetShowAlpha, &RenderTarget::SetShowAlpha)
            .def_property(
                "clear_color", &RenderTarget::GetClearColor,
                [](RenderTarget& target, bindings::FloatArray const& color) { target.SetClearColor(ColourOf(color)); })
            .def("__repr__", &bindings::ReprFromToString<RenderTarget>);
    // FastReadInto is installed after read_into is defined, and hands every call it does not take
    // to its fallback.
    bindings::AddRelease(target_class);
    bindings::InstallFastMethod(target_class, "read_into", &FastReadInto);
}

py::array ReadPixels(renderer::Window const& window) {
    // Another window's Begin() may have run since: its framebuffer is not this window's.
    if (!window.IsContextCurrent()) {
        throw std::runtime_error("read_pixels: the window's OpenGL context is not current: call its Begin() first");
    }
    // Always uint8 with four channels, shaped (height, width, 4).
    py::array_t<std::uint8_t> pixels({window.GetHeight(), window.GetWidth(), 4});
    renderer::ReadWindowPixels(window.GetWidth(), window.GetHeight(), pixels.mutable_data(),
                               static_cast<std::size_t>(pixels.nbytes()));
    return std::move(pixels);
}

}  // namespace

void Blit(RenderTarget& source, py::object const& destination, std::string const& filter) {
    // A RenderTarget destination is tried first, then a Window. A Window needs its context
    // current, as read_pixels does, and any other type raises TypeError naming that type.
    if (py::isinstance<RenderTarget>(destination)) {
        source.BlitTo(destination.cast<RenderTarget&>(), filter);
        return;
    }
    if (py::isinstance<renderer::Window>(destination)) {
        auto const& window = destination.cast<renderer::Window const&>();
        if (!window.IsContextCurrent()) {
            throw std::runtime_error("blit: the window's OpenGL context is not current: call its Begin() first");
        }
        source.BlitToWindow(window.GetWidth(), window.GetHeight(), filter);
        return;
    }
    throw py::type_error("blit copies into a RenderTarget or a Window, got " +
                         std::string(Py_TYPE(destination.ptr())->tp_name));
}

void BindRenderTarget(py::module_& m) {
    BindRenderTargetClass(m);
    m.def("read_pixels", &ReadPixels, py::arg("window"));
    // filter is keyword-only and defaults to "nearest". It is passed unchanged to BlitTo or
    // BlitToWindow.
    m.def("blit", &Blit, py::arg("source"), py::arg("destination"), py::kw_only(), py::arg("filter") = "nearest");
}

}  // namespace draw

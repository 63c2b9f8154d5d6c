// Texture2D, TextureArray, TextureCube and Texture3D: textures of any format
// made from NumPy arrays whose dtype and channel count choose the format.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "argument_cast.hpp"
#include "display.hpp"
#include "draw_areas.hpp"
#include "pixel_arrays.hpp"
#include "renderer/gl/pixel_format.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/gl/typed_texture.hpp"
#include "support/releasable.hpp"
#include "support/text_form.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::eTextureKind;
using renderer::PixelFormat;
using renderer::TypedTexture;

// How an array's axes map onto a texture of one kind.
struct Extents {
    // Every extent defaults to 1, so an axis the array lacks (depth for 2D, channels without a
    // channel axis) counts as one.
    int width = 1;
    int height = 1;
    int depth = 1;
    int channels = 1;
    // Records whether the array carried a trailing channel axis, so reads can return the same rank
    // that was given.
    bool channel_axis = false;
};

// Rejects axis lengths above 1 << 30 (1073741824) before narrowing to int. Exactly 1 << 30 is
// still accepted.
int Side(py::ssize_t extent, char const* what) {
    if (extent > (1 << 30))
        throw py::value_error(std::string(what) + ": an axis of " + std::to_string(extent) +
                              " is larger than any texture");
    return static_cast<int>(extent);
}

// (h, w[, c]) for 2D; (layers | 6 | depth, h, w[, c]) for the others.
Extents ExtentsOf(py::array const& array, bool layered, char const* what) {
    // Layered kinds take one extra leading axis. For example, (6, 64, 64, 3) gives depth 6, height
    // 64, width 64, 3 channels and a channel axis, while (64, 64) gives 1 channel and none.
    const py::ssize_t base = layered ? 3 : 2;
    if (array.ndim() != base && array.ndim() != base + 1) {
        throw py::value_error(std::string(what) + " takes an array of shape " +
                              (layered ? "(depth, height, width) or (depth, height, width, channels)"
                                       : "(height, width) or (height, width, channels)") +
                              ", got " + std::to_string(array.ndim()) + " dimensions");
    }
    Extents e;
    py::ssize_t axis = 0;
    if (layered) e.depth = Side(array.shape(axis++), what);
    e.height = Side(array.shape(axis++), what);
    e.width = Side(array.shape(axis++), what);
    e.channel_axis = array.ndim() == base + 1;
    // After the loop above, axis already points one past width, at the channel axis if there is
    // one.
    e.channels = e.channel_axis ? Side(array.shape(axis), what) : 1;
    // A zero-length channel axis lands here too, as 0 channels.
    if (e.channels < 1 || e.channels > 4) {
        throw py::value_error(std::string(what) + " takes 1 to 4 channels, got " + std::to_string(e.channels));
    }
    return e;
}

// Without a name, the dtype and channel count pick the format. With a name, the named format must
// match both. For example, a float32 array with 3 channels and a named 4-channel format raises
// value_error instead of being converted.
PixelFormat const& FormatFor(py::array const& array, Extents const& e, std::optional<std::string> const& name,
                             char const* what) {
    const auto scalar = ScalarOfDtype(array.dtype(), what);
    if (!name) return renderer::PixelFormatFor(scalar, e.channels);
    PixelFormat const& format = renderer::PixelFormatNamed(*name);
    if (format.scalar != scalar || format.channels != e.channels) {
        throw py::value_error(std::string(what) + " format '" + format.name + "' holds " +
                              std::to_string(format.channels) + " channels of " + renderer::ScalarName(format.scalar) +
                              ", the array has " + std::to_string(e.channels) + " of " + renderer::ScalarName(scalar));
    }
    return format;
}

// Shared construction for all four kinds. The array is made dense, split into extents, checked per
// kind, given a format, and then handed as one data pointer to the kind's own constructor.
template <typename Kind>
std::shared_ptr<Kind> FromArray(py::handle value, bool mipmaps, std::optional<std::string> const& format_name,
                                eTextureKind kind, char const* what) {
    const py::array array = DenseArray(value);
    // Every kind but 2D reads the first axis as layers, faces or depth.
    const bool layered = kind != eTextureKind::TEXTURE_2D;
    const Extents e = ExtentsOf(array, layered, what);
    // A cube's first axis must hold exactly 6 faces in the order named in the message.
    if (kind == eTextureKind::TEXTURE_CUBE && e.depth != 6) {
        throw py::value_error(std::string(what) + " takes 6 faces (+X, -X, +Y, -Y, +Z, -Z) on the first axis, got " +
                              std::to_string(e.depth));
    }
    PixelFormat const& format = FormatFor(array, e, format_name, what);
    std::shared_ptr<Kind> texture;
    // The constructors differ per kind, so if constexpr picks the argument list at compile time.
    // Only the cube also demands square faces and takes a single size.
    if constexpr (std::is_same_v<Kind, renderer::Texture2D>) {
        texture = std::make_shared<Kind>(e.width, e.height, format, array.data(), mipmaps);
    } else if constexpr (std::is_same_v<Kind, renderer::TextureCube>) {
        if (e.width != e.height) throw py::value_error(std::string(what) + " faces must be square");
        texture = std::make_shared<Kind>(e.width, format, array.data(), mipmaps);
    } else {
        texture = std::make_shared<Kind>(e.width, e.height, e.depth, format, array.data(), mipmaps);
    }
    // Stored so read() can give back an array with or without the channel axis, as it was created.
    texture->SetChannelAxis(e.channel_axis);
    return texture;
}

// Array shape of one mip level without the channel axis. 2D gives (height, width), every other
// kind (depth, height, width).
std::vector<py::ssize_t> LeadingShape(TypedTexture const& texture, int level) {
    const renderer::LevelExtents e = texture.GetLevelExtents(level);
    if (texture.GetKind() == eTextureKind::TEXTURE_2D) return {e.height, e.width};
    return {e.depth, e.height, e.width};
}

py::array Read(TypedTexture const& texture, int level) {
    PixelFormat const& format = texture.GetFormat();
    py::array pixels =
        NewPixelArray(format.scalar, LeadingShape(texture, level), format.channels, texture.HasChannelAxis());
    // The buffer's byte count is passed along with its pointer, so the read is given the buffer's
    // size.
    texture.Read(pixels.mutable_data(), static_cast<std::size_t>(pixels.nbytes()), level);
    return pixels;
}

// `rect` (x, y, width, height) indexes the array read() gives: columns x ..,
// rows y .. as stored (row 0 is v = 0), of every layer.
py::array ReadRect(TypedTexture const& texture, int level, py::handle rect_value) {
    // rect=None falls back to reading the whole level.
    if (rect_value.is_none()) return Read(texture, level);
    const renderer::PixelRect rect = RectOf(rect_value, std::string(texture.GetKindName()) + " rect");
    std::vector<py::ssize_t> leading = LeadingShape(texture, level);
    // Only the last two axes (height, width) are replaced by the rect; any layer axis keeps its
    // full count. For example, rect (2, 3, 10, 5) on a (4, 64, 64) level gives a (4, 5, 10) array.
    // Negative sizes give a zero-length axis here, while the raw rect still goes to ReadRegion.
    leading[leading.size() - 2] = std::max(rect.height, 0);
    leading[leading.size() - 1] = std::max(rect.width, 0);
    PixelFormat const& format = texture.GetFormat();
    py::array pixels = NewPixelArray(format.scalar, leading, format.channels, texture.HasChannelAxis());
    texture.ReadRegion(rect.x, rect.y, rect.width, rect.height, pixels.mutable_data(),
                       static_cast<std::size_t>(pixels.nbytes()), level);
    return pixels;
}

// The array must match the texture's scalar and channel count exactly, and no conversion is made.
// The array's own extents give the size of the region written.
void Write(TypedTexture& texture, py::handle value, std::vector<int> const& offset, int level) {
    const py::array array = DenseArray(value);
    const bool layered = texture.GetKind() != eTextureKind::TEXTURE_2D;
    const Extents e = ExtentsOf(array, layered, "write");
    PixelFormat const& format = texture.GetFormat();
    const auto scalar = ScalarOfDtype(array.dtype(), "write");
    if (scalar != format.scalar || e.channels != format.channels) {
        throw py::value_error("write: the texture holds " + std::to_string(format.channels) + " channels of " +
                              renderer::ScalarName(format.scalar) + " ('" + format.name + "'), the array has " +
                              std::to_string(e.channels) + " of " + renderer::ScalarName(scalar));
    }
    // The offset is either empty, meaning the origin, or holds one value per axis: two for 2D,
    // three for every layered kind.
    const std::size_t wanted = layered ? 3 : 2;
    if (offset.size() != wanted && !offset.empty()) {
        throw py::value_error("write: offset has " + std::to_string(wanted) + " values (" +
                              (layered ? "x, y, z" : "x, y") + "), got " + std::to_string(offset.size()));
    }
    const int x = offset.empty() ? 0 : offset[0];
    const int y = offset.empty() ? 0 : offset[1];
    // z is read only from a three-value offset, so 2D writes always use z 0 together with e.depth
    // 1.
    const int z = offset.size() == 3 ? offset[2] : 0;
    texture.Write(x, y, z, e.width, e.height, e.depth, array.data(), static_cast<std::size_t>(array.nbytes()), level);
}

// 2D reports the s and t modes only. The other kinds add the third axis.
py::tuple Wrap(TypedTexture const& texture) {
    if (texture.GetKind() == eTextureKind::TEXTURE_2D) return py::make_tuple(texture.GetWrap(0), texture.GetWrap(1));
    return py::make_tuple(texture.GetWrap(0), texture.GetWrap(1), texture.GetWrap(2));
}

// One name for every axis, or one per axis.
void SetWrap(TypedTexture& texture, py::object const& value) {
    // A single name is applied to all three axes, including the third on a 2D texture.
    if (py::isinstance<py::str>(value)) {
        const auto mode = TextArgument(value, "wrap");
        for (int axis = 0; axis < 3; ++axis) texture.SetWrap(axis, mode);
        return;
    }
    const auto modes = CastArgument<std::vector<std::string>>(value, "wrap", "a mode name or a sequence of them");
    // A sequence sets only the axes it covers. For example, one name sets axis 0 and leaves t and
    // r as they were.
    if (modes.empty() || modes.size() > 3) {
        throw py::value_error("wrap takes one mode or one per axis (s, t[, r]), got " + std::to_string(modes.size()));
    }
    for (std::size_t axis = 0; axis < modes.size(); ++axis) texture.SetWrap(static_cast<int>(axis), modes[axis]);
}

void BindBase(py::module_& m) {
    auto texture_class = py::class_<TypedTexture, std::shared_ptr<TypedTexture>>(m, "TypedTexture");
    texture_class
        .def(
            "read",
            [](TypedTexture const& texture, int level, py::object const& rect) {
                return ReadRect(texture, level, rect);
            },
            py::arg("level") = 0, py::kw_only(), py::arg("rect") = py::none())
        .def("write", &Write, py::arg("array"), py::arg("offset") = std::vector<int>{}, py::arg("level") = 0)
        .def("build_mipmaps", &TypedTexture::BuildMipmaps)
        .def("_repr_png_",
             [](TypedTexture const& texture) -> py::object {
                 // Only 2D colour textures render as PNG. Other kinds and depth formats return
                 // None, so no picture is offered.
                 if (texture.GetKind() != eTextureKind::TEXTURE_2D || texture.GetFormat().IsDepth()) return py::none();
                 // Level 0 is read inside ReadForDisplay with the texture's own context.
                 return ReadForDisplay(texture.Context(), [&] { return DisplayPng(Read(texture, 0), false); });
             })
        .def_property_readonly("width", &TypedTexture::GetWidth)
        .def_property_readonly("height", &TypedTexture::GetHeight)
        .def_property_readonly("depth", &TypedTexture::GetDepth)
        .def_property_readonly("format", [](TypedTexture const& t) { return std::string(t.GetFormat().name); })
        .def_property_readonly("dtype", [](TypedTexture const& t) { return DtypeOf(t.GetFormat().scalar); })
        .def_property_readonly("channels", [](TypedTexture const& t) { return t.GetFormat().channels; })
        .def_property_readonly("mipmaps", &TypedTexture::HasMipmaps)
        .def_property_readonly("levels", &TypedTexture::GetLevelCount)
        .def_property_readonly("opengl_id", &TypedTexture::GetOpenGLId)
        .def_property("min_filter", &TypedTexture::GetMinFilter, &TypedTexture::SetMinFilter)
        .def_property("mag_filter", &TypedTexture::GetMagFilter, &TypedTexture::SetMagFilter)
        .def_property("wrap", &Wrap, &SetWrap)
        .def_property(
            "level_range", [](TypedTexture const& t) { return py::make_tuple(t.GetBaseLevel(), t.GetMaxLevel()); },
            [](TypedTexture& t, std::tuple<int, int> const& range) {
                // Base and max level are set together in one call rather than as two separate
                // properties.
                t.SetLevelRange(std::get<0>(range), std::get<1>(range));
            })
        .def_property("anisotropy", &TypedTexture::GetAnisotropy, &TypedTexture::SetAnisotropy)
        .def_property(
            "compare",
            [](TypedTexture const& t) -> std::optional<std::string> {
                // An empty string stands for "no comparison" and is shown to Python as None.
                if (t.GetCompare().empty()) return std::nullopt;
                return t.GetCompare();
            },
            [](TypedTexture& t, std::optional<std::string> const& func) {
                // None clears the comparison by storing "". An explicit empty string is refused so
                // that it cannot be confused with None.
                if (func && func->empty()) throw py::value_error("compare takes a comparison function or None");
                t.SetCompare(func.value_or(""));
            })
        .def_property(
            "border_color",
            [](TypedTexture const& t) {
                auto const& c = t.GetBorderColor();
                return std::make_tuple(c[0], c[1], c[2], c[3]);
            },
            [](TypedTexture& t, std::array<float, 4> const& color) {
                // Copied into a plain float[4] for SetBorderColor.
                const float values[4] = {color[0], color[1], color[2], color[3]};
                t.SetBorderColor(values);
            })
        .def("__repr__", &bindings::ReprFromToString<TypedTexture>);
    bindings::AddRelease(texture_class);
}

// The keyword name shared by all four constructors for choosing a format by name.
constexpr char const* kFormatHelp = "format";

void BindKinds(py::module_& m) {
    using renderer::Texture2D;
    using renderer::Texture3D;
    using renderer::TextureArray;
    using renderer::TextureCube;
    using Name = std::optional<std::string>;

    // Each kind has two ways in: from an array, or through empty(). empty() passes nullptr as the
    // data, and its format must be named because there is no array to infer it from.
    py::class_<Texture2D, TypedTexture, std::shared_ptr<Texture2D>>(m, "Texture2D")
        .def(py::init([](py::handle array, bool mipmaps, Name const& format) {
                 return FromArray<Texture2D>(array, mipmaps, format, eTextureKind::TEXTURE_2D, "Texture2D");
             }),
             py::arg("array"), py::kw_only(), py::arg("mipmaps") = false, py::arg(kFormatHelp) = py::none())
        .def_static(
            "empty",
            [](int width, int height, std::string const& format, bool mipmaps) {
                return std::make_shared<Texture2D>(width, height, renderer::PixelFormatNamed(format), nullptr, mipmaps);
            },
            py::arg("width"), py::arg("height"), py::arg("format"), py::kw_only(), py::arg("mipmaps") = false);

    py::class_<TextureArray, TypedTexture, std::shared_ptr<TextureArray>>(m, "TextureArray")
        .def(py::init([](py::handle array, bool mipmaps, Name const& format) {
                 return FromArray<TextureArray>(array, mipmaps, format, eTextureKind::TEXTURE_2D_ARRAY, "TextureArray");
             }),
             py::arg("array"), py::kw_only(), py::arg("mipmaps") = false, py::arg(kFormatHelp) = py::none())
        .def_static(
            "empty",
            [](int width, int height, int layers, std::string const& format, bool mipmaps) {
                return std::make_shared<TextureArray>(width, height, layers, renderer::PixelFormatNamed(format),
                                                      nullptr, mipmaps);
            },
            py::arg("width"), py::arg("height"), py::arg("layers"), py::arg("format"), py::kw_only(),
            py::arg("mipmaps") = false);

    py::class_<TextureCube, TypedTexture, std::shared_ptr<TextureCube>>(m, "TextureCube")
        .def(py::init([](py::handle array, bool mipmaps, Name const& format) {
                 return FromArray<TextureCube>(array, mipmaps, format, eTextureKind::TEXTURE_CUBE, "TextureCube");
             }),
             py::arg("array"), py::kw_only(), py::arg("mipmaps") = false, py::arg(kFormatHelp) = py::none())
        .def_static(
            "empty",
            [](int size, std::string const& format, bool mipmaps) {
                return std::make_shared<TextureCube>(size, renderer::PixelFormatNamed(format), nullptr, mipmaps);
            },
            py::arg("size"), py::arg("format"), py::kw_only(), py::arg("mipmaps") = false);

    py::class_<Texture3D, TypedTexture, std::shared_ptr<Texture3D>>(m, "Texture3D")
        .def(py::init([](py::handle array, bool mipmaps, Name const& format) {
                 return FromArray<Texture3D>(array, mipmaps, format, eTextureKind::TEXTURE_3D, "Texture3D");
             }),
             py::arg("array"), py::kw_only(), py::arg("mipmaps") = false, py::arg(kFormatHelp) = py::none())
        .def_static(
            "empty",
            [](int width, int height, int depth, std::string const& format, bool mipmaps) {
                return std::make_shared<Texture3D>(width, height, depth, renderer::PixelFormatNamed(format), nullptr,
                                                   mipmaps);
            },
            py::arg("width"), py::arg("height"), py::arg("depth"), py::arg("format"), py::kw_only(),
            py::arg("mipmaps") = false);
}

// A render target's colour_texture shares the GL texture of its attachment:
// its own TextureData only describes it and holds no pixels, so its picture
// is read from GL, rows from the top as a Texture's are.
py::object ViewPng(renderer::Texture const& view) {
    // A texture that views nothing has no picture and returns None.
    auto const& viewed = view.GetViewedTexture();
    if (!viewed) return py::none();
    return ReadForDisplay(viewed->Context(), [&] {
        // Read gives rows in stored order, with row 0 at v = 0. Slicing the first axis with step
        // -1 flips the rows, so the PNG shows the top row first.
        const py::array rows_up = Read(*viewed, 0);
        const py::object step = py::int_(-1);
        const auto reversed = py::reinterpret_steal<py::object>(PySlice_New(Py_None, Py_None, step.ptr()));
        const py::object rows_down = rows_up[reversed];
        return DisplayPng(py::reinterpret_borrow<py::array>(rows_down), false);
    });
}

}  // namespace

// BindBase runs first because pybind11 needs TypedTexture registered before the classes that name
// it as their base.
void BindTextures(py::module_& m) {
    BindBase(m);
    BindKinds(m);
    // A texture counts as a view exactly when GetViewedTexture is non-null, the same test ViewPng
    // makes.
    m.def("_is_texture_view", [](renderer::Texture const& texture) { return texture.GetViewedTexture() != nullptr; });
    m.def("_texture_view_png", &ViewPng);
}

}  // namespace draw

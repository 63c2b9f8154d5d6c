#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bind.hpp"
#include "renderer/gl/enums.hpp"
#include "renderer/gl/texture.hpp"
#include "renderer/image/texture_data.hpp"
#include "support/fast_method.hpp"
#include "support/numpy_access.hpp"
#include "support/numpy_convert.hpp"
#include "support/text_form.hpp"
#include "utils/logger.hpp"

namespace py = pybind11;

namespace bindings {

namespace {

// A path handed to the renderer as a NUL-terminated string: str, bytes or
// bytearray; None too, but only where conversions are allowed, and it then
// arrives as a null pointer.
struct ImagePath {
    std::optional<std::string> text;

    // A path with an embedded NUL would be cut short and name another file.
    char const* Pointer() const {
        if (!text) return nullptr;
        if (text->find('\0') != std::string::npos) {
            throw std::invalid_argument("image path contains a NUL character");
        }
        return text->c_str();
    }
};

}  // namespace

}  // namespace bindings

namespace pybind11::detail {

template <>
struct type_caster<bindings::ImagePath> {
    PYBIND11_TYPE_CASTER(bindings::ImagePath, const_name("str"));

    bool load(handle source, bool convert) {
        if (source.is_none()) {
            if (!convert) return false;
            value.text.reset();
            return true;
        }
        make_caster<std::string> text;
        if (!text.load(source, convert)) return false;
        value.text = cast_op<std::string&&>(std::move(text));
        return true;
    }
};

}  // namespace pybind11::detail

namespace bindings {

namespace {

// A uint8 array parameter: arrays of other types and array-likes are cast,
// a uint8 array is taken as it is, strides included.
using ByteArray = ArrayArg<std::uint8_t>;

// Raised for arrays of fewer than three axes (any channel count from 1 up is
// taken). The wording predates that and is a text scripts already match on,
// so it stays as it is.
constexpr const char* kNeedsThreeDimensions =
    "TextureData > numpy constructor only supports RGB and RGBA images for now";

int ImageExtent(ByteArray const& image, py::ssize_t axis) {
    const py::ssize_t extent = image.shape(axis);
    if (extent > std::numeric_limits<int>::max()) {
        throw std::overflow_error("TextureData: array axis " + std::to_string(axis) + " has " + std::to_string(extent) +
                                  " elements, more than an image extent can hold (" +
                                  std::to_string(std::numeric_limits<int>::max()) + ")");
    }
    return static_cast<int>(extent);
}

// The renderer reads height x width x channels bytes from the data pointer as
// one dense row-major block: any other layout is copied into one first.
std::shared_ptr<renderer::TextureData> TextureDataFromArray(ByteArray const& image) {
    if (image.ndim() < 3) throw std::runtime_error(kNeedsThreeDimensions);
    const int height = ImageExtent(image, 0);
    const int width = ImageExtent(image, 1);
    const int channels = ImageExtent(image, 2);

    // A further axis of extent 0 leaves no bytes behind the pixels' extents.
    if (image.size() == 0 && height != 0 && width != 0 && channels != 0) {
        throw std::invalid_argument("TextureData: the array holds no pixels: an axis beyond the third is empty");
    }
    if (image.flags() & py::array::c_style) {
        return std::make_shared<renderer::TextureData>(width, height, channels, image.data());
    }
    const auto dense = bindings::EnsureArrayOf<std::uint8_t, py::array::c_style | py::array::forcecast>(image);
    return std::make_shared<renderer::TextureData>(width, height, channels, dense.data());
}

// A view of the pixels that keeps `owner` (the TextureData's Python object) alive.
py::array_t<std::uint8_t> PixelView(py::handle owner, renderer::TextureData& data) {
    const py::ssize_t height = data.GetHeight();
    const py::ssize_t width = data.GetWidth();
    const py::ssize_t channels = data.GetChannels();
    if (data.GetData() == nullptr) {
        // No pixels to share: a separate array of that shape, zero-filled.
        py::array_t<std::uint8_t> empty({height, width, channels});
        std::memset(empty.mutable_data(), 0, static_cast<std::size_t>(empty.nbytes()));
        return empty;
    }
    return ByteImageView(owner, data.GetData(), height, width, channels);
}

// numpy() on an instance of exactly TextureData; pybind11 takes every other call.
PyObject* FastPixelView(PyObject* fallback, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    if (nargs == 1 && kwnames == nullptr) {
        if (auto* data = fast::ExactInstance<renderer::TextureData>(args[0])) {
            return fast::ResultOrError([&] { return PixelView(args[0], *data); });
        }
    }
    return PyObject_Vectorcall(fallback, args, static_cast<std::size_t>(nargs), kwnames);
}

void CheckImageShape(ByteArray const& image) {
    auto& logger = utils::Logger::GetInstance().core_logger();
    for (py::ssize_t i = 0; i < image.ndim(); ++i) logger->info("shape-({0}) = {1}", i, image.shape(i));
    for (py::ssize_t i = 0; i < image.ndim(); ++i) logger->info("stride-({0}) = {1}", i, image.strides(i));
}

void BindTextureDataEnums(py::module_& m) {
    BindNamedCodes(m, "TextureFormat", renderer::EnumNames<renderer::eTextureFormat>::kNamed);

    BindNamedCodes(m, "StorageType", renderer::EnumNames<renderer::eStorageType>::kNamed);
}

void BindTextureData(py::module_& m) {
    using renderer::TextureData;
    auto texture_data_class =
        py::class_<TextureData, std::shared_ptr<TextureData>>(m, "TextureData")
            .def(py::init([](ImagePath const& path) { return std::make_shared<TextureData>(path.Pointer()); }))
            .def(py::init(&TextureDataFromArray))
            .def_property_readonly("width", &TextureData::GetWidth)
            .def_property_readonly("height", &TextureData::GetHeight)
            .def_property_readonly("channels", &TextureData::GetChannels)
            .def_property_readonly("image_path",
                                   [](TextureData const& data) { return DecodeUtf8(data.GetImagePath()); })
            .def_property_readonly("format", &TextureData::GetFormat)
            .def_property_readonly("storage", &TextureData::GetStorage)
            .def("numpy",
                 [](std::shared_ptr<TextureData> const& data) {
                     // The holder is registered, so this finds the existing Python object.
                     return PixelView(py::cast(data), *data);
                 })
            .def("__repr__", &ReprFromToString<TextureData>);
    InstallFastMethod(texture_data_class, "numpy", &FastPixelView);

    m.def("check_image_shape", &CheckImageShape);
}

void BindTextureEnums(py::module_& m) {
    BindNamedCodes(m, "TextureWrap", renderer::EnumNames<renderer::eTextureWrap>::kNamed);

    BindNamedCodes(m, "TextureFilter", renderer::EnumNames<renderer::eTextureFilter>::kNamed);

    BindNamedCodes(m, "TextureIntFormat", renderer::EnumNames<renderer::eTextureIntFormat>::kNamed);
}

void BindTexture(py::module_& m) {
    using renderer::Texture;
    auto texture_class =
        py::class_<Texture, std::shared_ptr<Texture>>(m, "Texture")
            .def(py::init([](ImagePath const& path) { return std::make_shared<Texture>(path.Pointer()); }))
            .def(py::init(
                [](std::shared_ptr<renderer::TextureData> data) { return std::make_shared<Texture>(std::move(data)); }))
            .def("Bind", &Texture::Bind)
            .def("Unbind", &Texture::Unbind)
            .def_property("border_color", &Texture::GetBorderColor, &Texture::SetBorderColor)
            .def_property("min_filter", &Texture::GetMinFilter, &Texture::SetMinFilter)
            .def_property("mag_filter", &Texture::GetMagFilter, &Texture::SetMagFilter)
            .def_property("wrap_mode_u", &Texture::GetWrapModeU, &Texture::SetWrapModeU)
            .def_property("wrap_mode_v", &Texture::GetWrapModeV, &Texture::SetWrapModeV)
            .def_property_readonly("internal_format", &Texture::GetInternalFormat)
            .def("texture_data", &Texture::GetTextureData)
            .def("__repr__", &ReprFromToString<Texture>);
    UseFastPath<&Texture::Bind>(texture_class, "Bind");
    UseFastPath<&Texture::Unbind>(texture_class, "Unbind");
}

}  // namespace

void BindTextures(py::module_& m) {
    /* the enumerations come first: TextureData and Texture name them in their signatures */
    BindTextureDataEnums(m);
    BindTextureData(m);
    BindTextureEnums(m);
    BindTexture(m);
}

}  // namespace bindings

#include "renderer/image/image_encoder.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace renderer {

namespace {

std::string LowerExtension(std::string const& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::vector<unsigned char> EncodeFor(std::string const& path, ImageView const& image, int quality, bool fast_png) {
    const std::string extension = LowerExtension(path);
    if (extension == ".png") return EncodePng(image, fast_png);
    if (extension == ".jpg" || extension == ".jpeg") return EncodeJpeg(image, quality);
    throw std::invalid_argument("cannot tell the image format of '" + path +
                                "': give it a .png, .jpg or .jpeg extension");
}

[[noreturn]] void ThrowFileError(std::string const& path) {
    throw std::system_error(errno, std::generic_category(), "cannot write image file '" + path + "'");
}

}  // namespace

void SaveImage(std::string const& path, ImageView const& image, int quality, bool fast_png) {
    const std::vector<unsigned char> encoded = EncodeFor(path, image, quality, fast_png);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) ThrowFileError(path);
    if (std::fwrite(encoded.data(), 1, encoded.size(), file.get()) != encoded.size()) ThrowFileError(path);
    if (std::fclose(file.release()) != 0) ThrowFileError(path);
}

}  // namespace renderer

/*
 * Saves an image by choosing the encoder from the path's extension, case-insensitively, and
 * writing the bytes with WriteFileAtomically, so a failed save leaves any old file as it was. An
 * unknown or missing extension throws std::invalid_argument before anything is encoded or written.
 */
#include "renderer/image/image_encoder.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "image/atomic_file.hpp"

namespace renderer {

namespace {

std::string LowerExtension(std::string const& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name, so 'out.d/frame' has no extension,
    // while 'a/.png' gives '.png'.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    // The extension keeps its dot, so 'Shot.JPG' yields '.jpg'.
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

}  // namespace

void SaveImage(std::string const& path, ImageView const& image, int quality, bool fast_png) {
    const std::vector<unsigned char> encoded = EncodeFor(path, image, quality, fast_png);
    // Encoding finishes before any file is touched, so an encoder exception leaves the target
    // unchanged.
    WriteFileAtomically(path, encoded.data(), encoded.size());
}

}  // namespace renderer

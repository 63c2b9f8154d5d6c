/*
 * Turns an image file or a byte buffer into decoded pixels. A path is checked to be a regular file
 * and read whole into memory. Its leading bytes then pick the PNG or JPEG decoder, and every
 * failure is thrown as std::runtime_error naming the source. CheckImageExtents holds the shared
 * size limits that decoders apply to a header's dimensions.
 */
#include "renderer/image_decoder.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace renderer {

namespace {

// These are the leading bytes that DecodeImage matches. A buffer shorter than a signature never
// matches it.
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kJpegSignature[] = {0xff, 0xd8, 0xff};

std::string Quoted(std::string const& path) { return "'" + path + "'"; }

// Refuses directories, devices and pipes before opening: reading one would
// fail, never end, or block.
void RequireRegularFile(std::string const& path) {
    std::error_code error;
    // The error_code overload turns a missing path or denied access into a message instead of a
    // thrown filesystem_error. status follows symlinks, so a link to a regular file passes.
    const auto status = std::filesystem::status(path, error);
    if (error) {
        throw std::runtime_error("cannot read image file " + Quoted(path) + ": " + error.message());
    }
    if (std::filesystem::is_directory(status)) {
        throw std::runtime_error("cannot read image file " + Quoted(path) + ": it is a directory");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw std::runtime_error("cannot read image file " + Quoted(path) + ": it is not a regular file");
    }
}

std::vector<unsigned char> ReadWholeFile(std::string const& path) {
    RequireRegularFile(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        throw std::runtime_error("cannot open image file " + Quoted(path) + ": " + std::strerror(errno));
    }
    std::vector<unsigned char> bytes;
    // The file is read in 64 KiB pieces until fread returns 0, which means either end of file or
    // an error. The ferror test below tells the two apart.
    unsigned char chunk[64 * 1024];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    if (std::ferror(file.get())) {
        throw std::runtime_error("cannot read image file " + Quoted(path) + ": " + std::strerror(errno));
    }
    return bytes;
}

template <std::size_t N>
bool StartsWith(unsigned char const* bytes, std::size_t size, const unsigned char (&signature)[N]) {
    return size >= N && std::memcmp(bytes, signature, N) == 0;
}

}  // namespace

void CheckImageExtents(long long width, long long height, std::string const& source) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("image " + source + " declares an empty size of " + std::to_string(width) +
                                 " x " + std::to_string(height) + " pixels");
    }
    // This runs after the empty test, so 0 x 100000 reports an empty size, not an oversized one.
    if (width > kMaxImageExtent || height > kMaxImageExtent) {
        throw std::runtime_error("image " + source + " is too large: " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, the limit is " +
                                 std::to_string(kMaxImageExtent) + " x " + std::to_string(kMaxImageExtent));
    }
}

DecodedImage DecodeImage(unsigned char const* bytes, std::size_t size, std::string const& source) {
    if (StartsWith(bytes, size, kPngSignature)) {
        return DecodePng(bytes, size, source);
    }
    if (StartsWith(bytes, size, kJpegSignature)) {
        return DecodeJpeg(bytes, size, source);
    }
    // Reached only when no signature matched, so an empty buffer gets its own message instead of
    // the format one.
    if (size == 0) {
        throw std::runtime_error("cannot decode image " + source + ": the file is empty");
    }
    throw std::runtime_error("cannot decode image " + source + ": it is neither a PNG nor a JPEG image");
}

DecodedImage DecodeImageFile(std::string const& path) {
    const auto bytes = ReadWholeFile(path);
    // Every decoder message shows the source as file 'path'.
    return DecodeImage(bytes.data(), bytes.size(), "file " + Quoted(path));
}

}  // namespace renderer

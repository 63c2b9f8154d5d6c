/*
 * Picks a decoder from the first bytes of the data: the eight-byte PNG signature or the three-byte
 * JPEG one. Any other data is refused before decoding. DecodeImageFile checks the signature from a
 * short read, then checks the file size against kMaxImageFileBytes, and only then reads the whole
 * file. Messages label the file with its escaped, quoted path. CheckImageExtents rejects zero,
 * negative or oversized dimensions.
 */
#include "renderer/image/image_decoder.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "image/image_file.hpp"

namespace renderer {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kJpegSignature[] = {0xff, 0xd8, 0xff};

// Every message in this file that names a file passes the path through EscapeInvalidUtf8 before
// quoting it.
std::string QuotedPath(std::string const& path) { return "'" + EscapeInvalidUtf8(path) + "'"; }

template <std::size_t N>
bool StartsWith(unsigned char const* bytes, std::size_t size, const unsigned char (&signature)[N]) {
    // The size test comes first, so memcmp never reads past a buffer shorter than the signature; a
    // 2-byte buffer fails both checks.
    return size >= N && std::memcmp(bytes, signature, N) == 0;
}

bool IsPng(unsigned char const* bytes, std::size_t size) { return StartsWith(bytes, size, kPngSignature); }
bool IsJpeg(unsigned char const* bytes, std::size_t size) { return StartsWith(bytes, size, kJpegSignature); }

void RequireImageSignature(unsigned char const* bytes, std::size_t size, std::string const& source) {
    // An empty buffer matches neither signature, so it falls through to the separate empty-file
    // message.
    if (IsPng(bytes, size) || IsJpeg(bytes, size)) return;
    if (size == 0) {
        throw std::runtime_error("cannot decode image " + source + ": the file is empty");
    }
    throw std::runtime_error("cannot decode image " + source + ": it is neither a PNG nor a JPEG image");
}

}  // namespace

void CheckImageExtents(long long width, long long height, std::string const& source) {
    // A size such as 0 x 480 is reported as empty, apart from the too-large case.
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("image " + source + " declares an empty size of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    }
    if (width > kMaxImageExtent || height > kMaxImageExtent) {
        throw std::runtime_error("image " + source + " is too large: " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, the limit is " + std::to_string(kMaxImageExtent) +
                                 " x " + std::to_string(kMaxImageExtent));
    }
}

DecodedImage DecodeImage(unsigned char const* bytes, std::size_t size, std::string const& source) {
    RequireImageSignature(bytes, size, source);
    // DecodeImage repeats the signature check, so bytes from any source are vetted. Once the check
    // passes, anything that is not PNG is JPEG.
    return IsPng(bytes, size) ? DecodePng(bytes, size, source) : DecodeJpeg(bytes, size, source);
}

// The signature comes first, so that a large file of another kind is refused
// after a few bytes; the size next, before the file is read into memory.
DecodedImage DecodeImageFile(std::string const& path) {
    const std::string shown = QuotedPath(path);
    const std::string source = "file " + shown;
    const ImageFile file(path, shown);
    // Eight bytes cover the longer of the two signatures.
    const auto start = file.ReadStart(sizeof kPngSignature);
    RequireImageSignature(start.data(), start.size(), source);
    if (file.Size() > kMaxImageFileBytes) {
        throw std::runtime_error("cannot read image file " + shown + ": it holds " + std::to_string(file.Size()) +
                                 " bytes, more than any image of up to " + std::to_string(kMaxImageExtent) + " x " +
                                 std::to_string(kMaxImageExtent) + " pixels needs (" +
                                 std::to_string(kMaxImageFileBytes) + ")");
    }
    // Size was just bounded by kMaxImageFileBytes, so the cast only sees values within that limit.
    const auto bytes = file.ReadStart(static_cast<std::size_t>(file.Size()));
    return DecodeImage(bytes.data(), bytes.size(), source);
}

}  // namespace renderer

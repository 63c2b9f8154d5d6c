#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "renderer/image/image_decoder.hpp"

namespace renderer {

namespace {

using DecompressorHandle = std::unique_ptr<std::remove_pointer_t<tjhandle>, int (*)(tjhandle)>;

// Warnings (a truncated stream, corrupt data) stop decoding: the rest of the
// image would be made up. LIMITSCANS refuses progressive files with absurd
// numbers of scans, which cost time without end.
constexpr int kDecodeFlags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

[[noreturn]] void ThrowJpegError(tjhandle handle, std::string const& source) {
    throw std::runtime_error("cannot decode JPEG image " + source + ": " + tjGetErrorStr2(handle));
}

}  // namespace

DecodedImage DecodeJpeg(unsigned char const* bytes, std::size_t size, std::string const& source) {
    DecompressorHandle handle(tjInitDecompress(), &tjDestroy);
    if (!handle) {
        throw std::runtime_error("cannot decode JPEG image " + source + ": " + tjGetErrorStr2(nullptr));
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colorspace) != 0) {
        ThrowJpegError(handle.get(), source);
    }
    CheckImageExtents(width, height, source);

    DecodedImage decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.channels = 3;
    const auto byte_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u;
    decoded.pixels = AllocatePixels(byte_count);
    // A pitch of 0 means packed rows, top row first.
    if (tjDecompress2(handle.get(), bytes, static_cast<unsigned long>(size), decoded.pixels.get(), width, 0, height,
                      TJPF_RGB, kDecodeFlags) != 0) {
        ThrowJpegError(handle.get(), source);
    }
    return decoded;
}

}  // namespace renderer

/*
 * Compresses an ImageView into JPEG bytes with libjpeg-turbo. The view and quality are checked
 * first. The channel count then picks the pixel format and subsampling, and tjCompress2 fills a
 * buffer that the library allocates. That buffer is copied into the returned vector.
 */
#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "image/image_view_check.hpp"
#include "renderer/image/image_encoder.hpp"

namespace renderer {

namespace {

using CompressorHandle = std::unique_ptr<std::remove_pointer_t<tjhandle>, int (*)(tjhandle)>;

struct JpegLayout {
    int pixel_format;
    int subsampling;
};

// Grey input stays a grey JPEG. Colour input keeps chroma at half resolution in both directions
// (4:2:0). Any other count throws.
JpegLayout JpegLayoutFor(int channels) {
    switch (channels) {
        case 1:
            return {TJPF_GRAY, TJSAMP_GRAY};
        case 3:
            return {TJPF_RGB, TJSAMP_420};
        case 4:
            return {TJPF_RGBA, TJSAMP_420};  // JPEG has no alpha: it is dropped
        default:
            throw std::invalid_argument("cannot write a JPEG image of " + std::to_string(channels) +
                                        " channels: it takes 1 (grey), 3 (RGB) or 4 (RGBA, alpha dropped)");
    }
}

}  // namespace

std::vector<unsigned char> EncodeJpeg(ImageView const& view, int quality) {
    CheckImageView(view, "JPEG");
    const JpegLayout layout = JpegLayoutFor(view.channels);
    if (quality < 1 || quality > 100) {
        throw std::invalid_argument("JPEG quality " + std::to_string(quality) + " is outside 1 .. 100");
    }
    CompressorHandle handle(tjInitCompress(), &tjDestroy);
    if (!handle) throw std::runtime_error(std::string("cannot encode JPEG image: ") + tjGetErrorStr2(nullptr));

    // The buffer is owned by tjFree before the failure check, so it is released whether
    // compression succeeds or the next line throws.
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means packed rows of width times channels bytes.
    const int failed = tjCompress2(handle.get(), view.pixels, view.width, 0, view.height, layout.pixel_format, &output,
                                   &size, layout.subsampling, quality, TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, &tjFree);
    if (failed != 0) {
        throw std::runtime_error(std::string("cannot encode JPEG image: ") + tjGetErrorStr2(handle.get()));
    }
    return std::vector<unsigned char>(output, output + size);
}

}  // namespace renderer

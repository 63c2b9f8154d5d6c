// libFuzzer target for the image decoders: any byte string either decodes to
// an image whose pixel buffer is fully written, or throws std::runtime_error.
// Anything else (another exception, a crash, a sanitizer report) is a finding.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "renderer/image/image_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto image = renderer::DecodeImage(data, size, "fuzz input");
        if (image.width <= 0 || image.height <= 0 || image.width > renderer::kMaxImageExtent ||
            image.height > renderer::kMaxImageExtent || (image.channels != 3 && image.channels != 4) || !image.pixels) {
            __builtin_trap();
        }
        // Reading the last byte catches a buffer smaller than the extents claim.
        const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * image.channels;
        volatile unsigned char last = image.pixels[bytes - 1];
        (void)last;
    } catch (const std::runtime_error&) {
        // The documented failure: a clear error naming the input.
    }
    return 0;
}

#pragma once

#include <string>
#include <vector>

#include "renderer/api.hpp"

namespace renderer {

// Pixels to encode: `width` x `height`, `channels` bytes each (1 grey, 2 grey
// and alpha, 3 RGB, 4 RGBA), tightly packed rows from the top. Not owned.
struct KORVANE_API ImageView {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char const* pixels = nullptr;
};

// Encoders through libpng's simplified API and TurboJPEG. Extents that are not
// positive, a channel count the format cannot hold (JPEG: 1, 3 or 4, alpha
// dropped) or null pixels throw std::invalid_argument; an encoder failure
// std::runtime_error.
// `fast` favours speed over size (libpng's PNG_IMAGE_FLAG_FAST): about five times quicker to
// encode a rendered frame, for files about a sixth larger.
KORVANE_API std::vector<unsigned char> EncodePng(ImageView const& image, bool fast = false);
// `quality` 1 .. 100.
KORVANE_API std::vector<unsigned char> EncodeJpeg(ImageView const& image, int quality);

// Writes PNG or JPEG by the extension of `path` (.png, .jpg, .jpeg, any case;
// any other std::invalid_argument). The image is encoded before the file is
// opened, so a failed encode leaves no file behind; a file that cannot be
// written throws std::system_error with its errno.
// `fast_png` as EncodePng's `fast`.
KORVANE_API void SaveImage(std::string const& path, ImageView const& image, int quality, bool fast_png = false);

}  // namespace renderer

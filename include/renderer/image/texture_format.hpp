#pragma once

// How the pixels of a TextureData are laid out, and the type of their
// channels. The codecs make them and the GL room reads them; they name no GL
// value.

#include <string>

#include "renderer/named_code.hpp"

#define RENDERER_FOR_EACH_TEXTURE_FORMAT(X) X(RGB, 0) X(RGBA, 1) X(BGRA, 2) X(DEPTH, 3) X(STENCIL, 4)

#define RENDERER_FOR_EACH_STORAGE_TYPE(X) X(UINT_8, 0) X(UINT_32, 1) X(FLOAT_32, 2)

namespace renderer {

RENDERER_ENUMERATION(eTextureFormat, RENDERER_FOR_EACH_TEXTURE_FORMAT)
RENDERER_ENUMERATION(eStorageType, RENDERER_FOR_EACH_STORAGE_TYPE)

}  // namespace renderer

#pragma once

// Objects a script binds without keeping them (`rd.Buffer(block).bind_base(...)`,
// a texture made inline for bind_texture) stay alive while bound: the current
// context holds them per binding point until another object is bound there
// through renderer_draw, or the context goes.

#include <memory>
#include <utility>

#include "renderer/gl/gl_context.hpp"

namespace draw {

// Binding points, numbered apart from GL's texture targets (which number the
// texture units' points: GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, ...).
constexpr unsigned int kIndexedBufferPoints = 0x10000;  // + the buffer's eBufferBinding
constexpr unsigned int kTexture2DTarget = 0x0DE1;       // GL_TEXTURE_2D: renderer_bindings' Texture

inline void HoldWhileBound(unsigned int point, unsigned int index, std::shared_ptr<void const> object) {
    if (auto context = renderer::GLContext::Current()) context->HoldWhileBound(point, index, std::move(object));
}

}  // namespace draw

#pragma once

// Pictures for notebooks: `_repr_png_` reads on the object's own context
// (made current for the read, the previous one put back) and shows the pixels
// through renderer_draw.to_image.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <exception>
#include <memory>

#include "renderer/gl/gl_context.hpp"

namespace draw {

// PNG bytes of `pixels` as to_image shows them (opaque unless `alpha`).
pybind11::object DisplayPng(pybind11::array const& pixels, bool alpha);

// `read()` on `context`, or None when the pixels cannot be had (the context
// is gone or in use on another thread): a notebook shows the text form then.
template <typename Read>
pybind11::object ReadForDisplay(std::shared_ptr<renderer::GLContext> const& context, Read&& read) {
    if (!context) return pybind11::none();
    try {
        renderer::ScopedCurrentContext current(*context);
        return read();
    } catch (std::exception const&) {
        return pybind11::none();
    }
}

}  // namespace draw

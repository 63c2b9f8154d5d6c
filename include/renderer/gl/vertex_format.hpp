#pragma once

#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/vertex_source.hpp"

namespace renderer {

// The records of a buffer as a format string describes them, one token per
// attribute or gap, separated by spaces: `[count]type[size]`, where
//   f, f4 float32; f2 float16; f8 float64 (refused when linked);
//   i, i4, i2, i1 signed and u, u4, u2, u1 unsigned integers (int and uint
//   inputs, read as they are);
//   ni1, ni2, ni4 and nu1, nu2, nu4 (and f1 / nf1, unsigned bytes) integers
//   read as normalized fractions by float inputs; nf, nf2, nf4 floats;
//   x, x1, x2, x4, x8 a gap of count × size bytes ("12x");
// and after the last token `/v` (per vertex, the default), `/i` (per
// instance) or `/r` (one record for a whole draw). A matrix input takes all
// of its components as one token ("16f" for a mat4). `names` name the
// attributes in order; the fields come out packed, the stride their sum.
// Throws std::invalid_argument, `what` first, naming the token and what is
// wrong with it, or the count of names that does not fit.
KORVANE_API VertexSource ParseVertexFormat(char const* what, std::string const& format,
                                           std::vector<std::string> const& names);

// The divisor `/r` gives: one record serves every instance a draw can have.
inline constexpr std::uint32_t kPerRenderDivisor = 0x7FFFFFFF;

}  // namespace renderer

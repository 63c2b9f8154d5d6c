#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/pixel_format.hpp"

namespace renderer {

// One field of the records a buffer holds, read by the program input of the
// same name. `shape` is () or (n,) for a scalar or vector, (columns, rows) for
// a matrix: each column is `rows` consecutive components, the columns follow
// one another. `normalized` reads integers as fixed-point fractions (0 .. 1,
// -1 .. 1) for a float input. `unsupported` names data of a type vertex
// attributes cannot read (float64, int64, another byte order), which is
// refused naming the input it was meant for.
struct KORVANE_API VertexField {
    std::string name;
    eScalarType component = eScalarType::FLOAT_32;
    std::string unsupported;
    std::vector<std::uint32_t> shape;
    std::uint64_t offset = 0;  // within a record
    bool normalized = false;
};

// Records of `stride` bytes from byte `offset` of a buffer. `divisor` 0 reads
// one record per vertex; n >= 1 one record per n instances. Fields whose name
// no active input of the program has are refused, or left out with
// `allow_missing`.
struct KORVANE_API VertexSource {
    std::vector<VertexField> fields;
    std::uint64_t offset = 0;
    std::uint64_t stride = 0;
    std::uint32_t divisor = 0;
    bool allow_missing = false;
};

}  // namespace renderer

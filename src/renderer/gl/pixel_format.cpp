/*
 * Gives byte sizes and names for channel scalar types, and looks up rows of the PixelFormats table
 * by name or by scalar type and channel count. Every lookup scans the table in order and returns a
 * reference to the first matching row. Lookup failures throw with a message built from the same
 * table. For example, asking for an unknown name lists every accepted name, separated by commas.
 */
#include "renderer/gl/pixel_format.hpp"

#include <stdexcept>
#include <string>

#include "gl/detail/pixel_format_table.hpp"

namespace renderer {

// For example, FLOAT_16 is 2 bytes, so PixelBytes for four channels of it is 8.
std::size_t ScalarBytes(eScalarType scalar) {
    switch (scalar) {
        case eScalarType::UINT_8:
        case eScalarType::INT_8:
            return 1;
        case eScalarType::UINT_16:
        case eScalarType::INT_16:
        case eScalarType::FLOAT_16:
            return 2;
        case eScalarType::UINT_32:
        case eScalarType::INT_32:
        case eScalarType::FLOAT_32:
            return 4;
    }
    // Reached only with a value outside the enum.
    throw std::invalid_argument("unknown channel type " + std::to_string(static_cast<int>(scalar)));
}

char const* ScalarName(eScalarType scalar) {
    switch (scalar) {
        case eScalarType::UINT_8:
            return "uint8";
        case eScalarType::INT_8:
            return "int8";
        case eScalarType::UINT_16:
            return "uint16";
        case eScalarType::INT_16:
            return "int16";
        case eScalarType::UINT_32:
            return "uint32";
        case eScalarType::INT_32:
            return "int32";
        case eScalarType::FLOAT_16:
            return "float16";
        case eScalarType::FLOAT_32:
            return "float32";
    }
    // Returns a placeholder rather than throwing, so it can be used while building other error
    // messages.
    return "unknown";
}

// Byte size of one pixel: the scalar's size times the channel count.
std::size_t PixelFormat::PixelBytes() const { return ScalarBytes(scalar) * static_cast<std::size_t>(channels); }

std::string PixelFormatNames() {
    std::string names;
    for (auto const& row : PixelFormats()) {
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

PixelFormat const& PixelFormatNamed(std::string const& name) {
    for (auto const& row : PixelFormats()) {
        if (name == row.name) return row;
    }
    throw std::invalid_argument("unknown pixel format '" + name + "': use one of " + PixelFormatNames());
}

PixelFormat const& PixelFormatFor(eScalarType scalar, int channels) {
    for (auto const& row : PixelFormats()) {
        // Only color rows match, so a non-color row with the same scalar and channel count is
        // skipped; a channel count that no color row has falls through to the throw.
        if (row.IsColor() && row.scalar == scalar && row.channels == channels) return row;
    }
    throw std::invalid_argument("no pixel format holds " + std::to_string(channels) + " channels of " +
                                ScalarName(scalar) + ": images have 1 to 4 channels");
}

}  // namespace renderer

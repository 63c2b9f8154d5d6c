/*
 * Turns the library's enum values into their member names for messages and logs. Each ToString
 * overload forwards to one template that looks the value up in EnumNames<Enum>::kNamed, falling
 * back to "UNKNOWN(n)" for values the table does not list.
 */
#include "renderer/gl/enums.hpp"

#include <cctype>

namespace renderer {

namespace {

template <typename Enum>
char const* MemberName(Enum value) {
    // Linear scan; if two entries share a code, the first one listed wins.
    for (auto const& member : EnumNames<Enum>::kNamed) {
        if (member.code == value) return member.name;
    }
    return nullptr;
}

template <typename Enum>
std::string Unknown(Enum value) {
    // Shows the raw integer, for example "UNKNOWN(7)", so values missing from the table are still
    // identifiable.
    return "UNKNOWN(" + std::to_string(static_cast<int>(value)) + ")";
}

template <typename Enum>
std::string NameOf(Enum value) {
    char const* name = MemberName(value);
    return name != nullptr ? name : Unknown(value);
}

}  // namespace

std::string ToString(eWindowBackend const& value) { return NameOf(value); }
std::string ToString(eProjectionType const& value) { return NameOf(value); }
std::string ToString(eShaderType const& value) { return NameOf(value); }
std::string ToString(eElementType const& value) { return NameOf(value); }
std::string ToString(eBufferUsage const& value) { return NameOf(value); }
std::string ToString(eTextureFormat const& value) { return NameOf(value); }
std::string ToString(eStorageType const& value) { return NameOf(value); }
std::string ToString(eTextureWrap const& value) { return NameOf(value); }
std::string ToString(eTextureFilter const& value) { return NameOf(value); }
std::string ToString(eTextureIntFormat const& value) { return NameOf(value); }
std::string ToString(ePrimitive const& value) { return NameOf(value); }

}  // namespace renderer

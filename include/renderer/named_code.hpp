#pragma once

// Code tables written once: a table is a macro `RENDERER_FOR_EACH_...(X)`
// listing X(name, code) per member, and the enumeration, the names the
// library prints and the Python enumeration are all made from it.

#include <string>

namespace renderer {

// A code and the name scripts know it by.
template <typename Code>
struct NamedCode {
    Code code;
    char const* name;
};

}  // namespace renderer

#define RENDERER_ENUMERATOR(name, code) name = code,
#define RENDERER_NAMED_CODE(name, code) {name, #name},

namespace renderer {

// Every member of Enum with its name, in value order.
template <typename Enum>
struct EnumNames;

#define RENDERER_SCOPED_NAMED_CODE(name, code) {Member::name, #name},

// The member name of `value`, or "UNKNOWN(<value>)". Inline from the tables
// above, so the library exports nothing for it.
template <typename Enum>
std::string EnumText(Enum value) {
    for (auto const& member : EnumNames<Enum>::kNamed) {
        if (member.code == value) return member.name;
    }
    return "UNKNOWN(" + std::to_string(static_cast<int>(value)) + ")";
}

// The enumeration, its table of names, and ToString: member names ("TYPE_EGL",
// "VERTEX", ...); a value that names no member gives "UNKNOWN(<value>)".
#define RENDERER_ENUMERATION(Enum, FOR_EACH)                                                \
    enum class Enum { FOR_EACH(RENDERER_ENUMERATOR) };                                      \
    template <>                                                                             \
    struct EnumNames<Enum> {                                                                \
        using Member = Enum;                                                                \
        static constexpr NamedCode<Enum> kNamed[] = {FOR_EACH(RENDERER_SCOPED_NAMED_CODE)}; \
    };                                                                                      \
    inline std::string ToString(Enum const& value) { return EnumText(value); }

}  // namespace renderer

#pragma once

// Code tables written once: a table is a macro `RENDERER_FOR_EACH_...(X)`
// listing X(name, code) per member, and the enumeration, the names the
// library prints and the Python enumeration are all made from it.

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

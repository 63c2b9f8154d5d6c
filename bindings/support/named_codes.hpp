#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <type_traits>

namespace bindings {

// A Python enumeration whose members are a code table's entries ({code, name}), in order.
template <typename Entry, std::size_t N>
void BindNamedCodes(pybind11::module_& m, char const* name, Entry const (&codes)[N]) {
    using Code = std::remove_cv_t<decltype(Entry::code)>;
    pybind11::enum_<Code> bound(m, name);
    for (auto const& code : codes) bound.value(code.name, code.code);
}

}  // namespace bindings

#pragma once

// The pybind11 release whose internals the binding layer was written against.
//
// Seven files, all in this folder, reach past pybind11's public API, each for a
// reason given in its own header comment; no other file of ours names
// pybind11's detail:: (the extensions call the helpers these files define):
//   support/class_guards.cpp        function records inside their capsules
//   support/docstrings.cpp          which functions are pybind11's (their record capsule)
//   support/fast_method.hpp         pybind11's exception translation
//   support/instance_access.hpp     the instance layout and type registry
//   support/instance_base_guard.cpp the internals' common instance base
//   support/numpy_access.hpp        NumPy's array structs and view constructor
//   support/numpy_convert.hpp       the NumPy C API table and array structs
// (Custom type casters, `template <> struct type_caster<...>` in namespace
// pybind11::detail, are pybind11's documented extension point and are not
// counted: they sit beside the types they convert.)
// They are sound on pybind11 2.13. On another release they may still compile
// and silently stop working (pybind11 3 changed the function-record capsule,
// so the class guards would no longer guard), hence a build that stops here.
// Before moving the pin in pyproject.toml and the Makefile, check those files
// against the new release's internals, then change the numbers below.

#include <pybind11/detail/common.h>

static_assert(PYBIND11_VERSION_MAJOR == 2 && PYBIND11_VERSION_MINOR == 13,
              "the binding layer reads pybind11 2.13's internals: revisit the files listed in "
              "support/pybind11_pin.hpp before building with another pybind11");

#pragma once

// The pybind11 release whose internals the binding layer was written against.
//
// Four files reach past pybind11's public API, each for a reason given in its
// own header comment:
//   support/fast_method.hpp         the instance layout and type registry
//   support/class_guards.cpp        function records inside their capsules
//   support/instance_base_guard.cpp the internals' common instance base
//   support/numpy_convert.hpp       the NumPy C API table and array structs
//                                    (also used by bindings/textures.cpp)
// They are sound on pybind11 2.13. On another release they may still compile
// and silently stop working (pybind11 3 changed the function-record capsule,
// so the class guards would no longer guard), hence a build that stops here.
// Before moving the pin in pyproject.toml and the Makefile, check those files
// against the new release's internals, then change the numbers below.

#include <pybind11/detail/common.h>

static_assert(PYBIND11_VERSION_MAJOR == 2 && PYBIND11_VERSION_MINOR == 13,
              "the binding layer reads pybind11 2.13's internals: revisit support/fast_method.hpp, "
              "support/class_guards.cpp, support/instance_base_guard.cpp and support/numpy_convert.hpp "
              "before building with another pybind11 (see support/pybind11_pin.hpp)");

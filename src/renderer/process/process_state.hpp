#pragma once

// What the process knows about fork() and the windowing systems in use,
// shared by the contexts and both back-ends.

#include <string>

#include "renderer/api.hpp"

namespace renderer::process {

// Starts counting forks (once per process; every call after the first does
// nothing). Contexts and back-ends call it before they make anything.
void WatchForks();

// Changes in every child forked from this process.
KORVANE_API unsigned Generation();

// Back-ends call this once EGL or GLFW is initialised: a child forked after
// that inherits state it must not touch.
KORVANE_API void NoteWindowingInUse();

// True in a forked child whose parent had EGL or GLFW in use at fork().
KORVANE_API bool InheritedWindowing();

// The message of everything refused in such a child.
KORVANE_API std::string ForkedChildMessage(std::string const& what);

}  // namespace renderer::process

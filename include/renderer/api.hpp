#pragma once

// libKorvane is built with hidden visibility: what it exports is marked.
// KORVANE_API marks the public API (every class and free function declared
// under include/renderer); the GLFW plugin, which is built against the
// library's private headers, reaches the few internals it needs through the
// same mark.
#define KORVANE_API __attribute__((visibility("default")))
// KORVANE_LOCAL keeps a private member function of an exported class, or a
// helper declared beside the API for the library's own sources, out of the
// dynamic symbol table: only the library itself calls it.
#define KORVANE_LOCAL __attribute__((visibility("hidden")))

#pragma once

// Mesa's dispatch keeps the current context in a thread-local variable that
// _glapi_get_context() reads; libglvnd's EGL entry points each call getpid()
// to notice forks, a system call per query. GLContext::IsCurrent runs on
// every Begin() and every object use, so it asks Mesa directly when it can.
//
// _glapi_get_context is Mesa's private export, found in libglapi.so.0 (Mesa 25
// moved the dispatch into libgallium and no longer ships that library, and
// other drivers never had it). Where it is missing, or
// RENDERER_MESA_CONTEXT_QUERY=0 turns it off, callers ask EGL. Which of the
// two is in use is logged once, at debug level.

namespace renderer::driver_context {

using Query = void* (*)();

// Decides once per process, on the first call (after a context was first made
// current, when the driver is loaded): Mesa's query, or null for EGL's.
// Safe to call from any thread.
Query Find();
// What Find() decided, or null before it was first called.
Query Cached();

}  // namespace renderer::driver_context

#pragma once

// Mesa's dispatch keeps the current context in a thread-local variable that
// _glapi_get_context() reads; libglvnd's EGL entry points each call getpid()
// to notice forks, a system call per query.

namespace renderer::driver_context {

using Query = void* (*)();

// Mesa's query once Mesa is loaded (looked up on the first call that finds
// it, then cached), or null: callers then ask EGL.
Query Find();
// The cached query, or null when Find() has not found it yet.
Query Cached();

}  // namespace renderer::driver_context

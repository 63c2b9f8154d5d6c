/*
 * Chooses once per process how the current context is queried: Mesa's _glapi_get_context when
 * libglapi is already loaded and exports it, otherwise null, which tells callers to use EGL. Each
 * outcome is logged at debug level under the "gl" area. Find makes the choice under call_once, and
 * Cached only reads it, so Cached returns null until some thread has called Find.
 */
#include "gl/detail/driver_context_query.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "utils/environment.hpp"
#include "utils/logger.hpp"

namespace renderer::driver_context {

namespace {

std::atomic<Query> g_query{nullptr};
std::once_flag g_decided;

// RTLD_NOLOAD: only a Mesa the process already loaded (a vendor driver has no
// libglapi), and the reference taken keeps it loaded for the cached pointer.
Query LookUp() {
    auto& logger = *utils::Logger::GetInstance().area_logger("gl");
    // The switch defaults to on, so only an explicit setting turns Mesa's query off.
    if (!utils::ReadEnvironmentSwitch("RENDERER_MESA_CONTEXT_QUERY", true)) {
        logger.debug(
            "current-context check: eglGetCurrentContext (Mesa's query turned off by RENDERER_MESA_CONTEXT_QUERY)");
        return nullptr;
    }
    void* library = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        logger.debug("current-context check: eglGetCurrentContext (libglapi.so.0 is not loaded)");
        return nullptr;
    }
    auto query = reinterpret_cast<Query>(dlsym(library, "_glapi_get_context"));
    if (query == nullptr) {
        logger.debug("current-context check: eglGetCurrentContext (libglapi.so.0 has no _glapi_get_context)");
        return nullptr;
    }
    logger.debug("current-context check: Mesa's _glapi_get_context (libglapi.so.0)");
    return query;
}

}  // namespace

Query Find() {
    // call_once orders the Find callers among themselves; the release store is what lets Cached,
    // which never enters call_once, see the pointer through its acquire load.
    std::call_once(g_decided, [] { g_query.store(LookUp(), std::memory_order_release); });
    return g_query.load(std::memory_order_acquire);
}

Query Cached() { return g_query.load(std::memory_order_acquire); }

}  // namespace renderer::driver_context

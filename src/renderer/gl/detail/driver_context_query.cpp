#include "gl/detail/driver_context_query.hpp"

#include <dlfcn.h>

#include <atomic>

namespace renderer::driver_context {

namespace {
std::atomic<Query> g_query{nullptr};
}  // namespace

Query Find() {
    Query query = g_query.load(std::memory_order_acquire);
    if (query != nullptr) return query;
    void* library = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    query = reinterpret_cast<Query>(dlsym(library, "_glapi_get_context"));
    if (query != nullptr) g_query.store(query, std::memory_order_release);
    return query;
}

Query Cached() { return g_query.load(std::memory_order_acquire); }

}  // namespace renderer::driver_context

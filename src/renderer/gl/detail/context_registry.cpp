/*
 * Maps each native context handle to a weak reference to the library's GLContext for it, so a
 * handle the driver reports can be turned back into a live object. One mutex guards the map in
 * every function here. Add replaces whatever the handle held before. RemoveIfExpired erases an
 * entry only once its reference has expired, so a new context that took over a reused handle keeps
 * its entry.
 */
#include "gl/detail/context_registry.hpp"

#include <pthread.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "renderer/gl/gl_context.hpp"

namespace renderer::context_registry {

namespace {

// Held by every function that touches the map, and across a fork by the handlers registered below.
std::mutex g_mutex;

void LockForFork() { g_mutex.lock(); }
void UnlockAfterFork() { g_mutex.unlock(); }

// A fork in the middle of a lookup must not leave the child's copy locked.
std::unordered_map<void*, std::weak_ptr<GLContext>>& Contexts() {
    static auto* contexts = [] {
        // Registered once, on the first use of the map; the prepare handler takes the mutex, and
        // the parent and child handlers each release their copy.
        pthread_atfork(&LockForFork, &UnlockAfterFork, &UnlockAfterFork);
        return new std::unordered_map<void*, std::weak_ptr<GLContext>>();  // outlives exit
    }();
    return *contexts;
}

}  // namespace

void Add(void* native_context, std::weak_ptr<GLContext> context) {
    auto& contexts = Contexts();
    std::lock_guard<std::mutex> lock(g_mutex);
    // operator[] overwrites the entry of a handle that an earlier context used.
    contexts[native_context] = std::move(context);
}

void RemoveIfExpired(void* native_context) {
    auto& contexts = Contexts();
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = contexts.find(native_context);
    if (found != contexts.end() && found->second.expired()) contexts.erase(found);
}

std::shared_ptr<GLContext> Find(void* native_context) {
    auto& contexts = Contexts();
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = contexts.find(native_context);
    // An expired entry stays in the map and reads as null here until RemoveIfExpired erases it.
    return found == contexts.end() ? nullptr : found->second.lock();
}

std::size_t LiveCount() {
    auto& contexts = Contexts();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::size_t count = 0;
    for (auto const& [native, weak] : contexts) {
        auto context = weak.lock();
        // Expired and abandoned contexts both stay out of the count.
        if (context && !context->Abandoned()) ++count;
    }
    return count;
}

std::string NoCurrentContextMessage() {
    // For example, with two live windows the message reads "though 2 Windows exist".
    const std::size_t windows = LiveCount();
    if (windows == 0) return "no current OpenGL context: create a Window first";
    return "no current OpenGL context on this thread, though " + std::to_string(windows) +
           (windows == 1 ? " Window exists" : " Windows exist") +
           " (the window that was current was destroyed, or other code released or switched the context): call "
           "Begin() or renderer_draw.make_current(window) on one";
}

}  // namespace renderer::context_registry

#include "gl/detail/context_registry.hpp"

#include <pthread.h>

#include <mutex>
#include <unordered_map>

namespace renderer::context_registry {

namespace {

std::mutex g_mutex;

void LockForFork() { g_mutex.lock(); }
void UnlockAfterFork() { g_mutex.unlock(); }

// A fork in the middle of a lookup must not leave the child's copy locked.
std::unordered_map<void*, std::weak_ptr<GLContext>>& Contexts() {
    static auto* contexts = [] {
        pthread_atfork(&LockForFork, &UnlockAfterFork, &UnlockAfterFork);
        return new std::unordered_map<void*, std::weak_ptr<GLContext>>();  // outlives exit
    }();
    return *contexts;
}

}  // namespace

void Add(void* native_context, std::weak_ptr<GLContext> context) {
    auto& contexts = Contexts();
    std::lock_guard<std::mutex> lock(g_mutex);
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
    return found == contexts.end() ? nullptr : found->second.lock();
}

}  // namespace renderer::context_registry

#include "process/process_state.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace renderer::process {

namespace {

std::atomic<unsigned> g_generation{0};
std::atomic<bool> g_windowing_in_use{false};
bool g_inherited_windowing = false;

// The child skips the exit handlers the parent registered: Mesa's and
// Xlib's would release the parent's driver state and write to its X
// connection (or wait for driver threads that fork did not copy).
void ExitWithoutInheritedHandlers(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

void ChildAfterFork() {
    g_generation.fetch_add(1);
    if (g_windowing_in_use.load()) {
        g_inherited_windowing = true;
        on_exit(&ExitWithoutInheritedHandlers, nullptr);
    }
}

}  // namespace

void WatchForks() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, &ChildAfterFork); });
}

unsigned Generation() { return g_generation.load(std::memory_order_relaxed); }

void NoteWindowingInUse() {
    WatchForks();
    g_windowing_in_use.store(true);
}

bool InheritedWindowing() { return g_inherited_windowing; }

std::string ForkedChildMessage(std::string const& what) {
    return what +
           ": this process was forked from one that had OpenGL windows, and their EGL/GLFW state cannot be "
           "used after fork(). Start worker processes with multiprocessing's 'spawn' or 'forkserver' start "
           "method (multiprocessing.get_context('spawn')), or create windows only in the children";
}

}  // namespace renderer::process

// Contexts, GL names and deletion queues used from several threads. Run
// under ThreadSanitizer by `make sanitize-thread`, where a race fails the run;
// with `make cpptest` they check the outcome.

#include <catch2/catch.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "renderer/gl/gl_context.hpp"
#include "renderer/gl/gl_name.hpp"
#include "renderer/gl/vertex_buffer.hpp"
#include "renderer/platform/window.hpp"

using renderer::VertexBuffer;
using renderer::Window;

namespace {

std::shared_ptr<VertexBuffer> SmallBuffer() {
    renderer::BufferLayout layout({renderer::BufferElement("v", renderer::eElementType::FLOAT_1, false)});
    const float data[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    return std::make_shared<VertexBuffer>(layout, renderer::eBufferUsage::STATIC, sizeof data, data);
}

// Headless windows, made on this thread and released from it so that other
// threads can take them; none when this machine has no EGL.
std::vector<std::unique_ptr<Window>> HeadlessWindows(int count) {
    std::vector<std::unique_ptr<Window>> windows;
    try {
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<Window>(16, 16, renderer::eWindowBackend::TYPE_EGL));
        }
    } catch (std::runtime_error const& error) {
        WARN("no headless OpenGL context: " << error.what());
        windows.clear();
    }
    renderer::GLContext::ReleaseCurrent();
    return windows;
}

// Makes each window current in turn and checks that nothing is left queued.
void DrainAll(std::vector<std::unique_ptr<Window>>& windows) {
    for (auto& window : windows) {
        window->MakeCurrent();
        CHECK(window->Context().PendingDeletions() == 0);
    }
    renderer::GLContext::ReleaseCurrent();
}

}  // namespace

TEST_CASE("GL names dropped on other threads are queued and deleted when their context is next current") {
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    const long live_before = renderer::GLName::LiveCount();
    auto windows = HeadlessWindows(kThreads);
    if (windows.empty()) return;

    std::mutex mutex;
    std::vector<std::shared_ptr<VertexBuffer>> handed;  // buffers on their way to another thread
    std::atomic<int> not_current{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Window& window = *windows[static_cast<std::size_t>(t)];
            for (int round = 0; round < kRounds; ++round) {
                window.MakeCurrent();  // deletes what other threads dropped meanwhile
                std::shared_ptr<VertexBuffer> taken;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!handed.empty()) {
                        taken = std::move(handed.back());
                        handed.pop_back();
                    }
                    handed.push_back(SmallBuffer());
                }
                taken.reset();  // another thread's buffer, most likely: queued on its context
                if (!window.IsContextCurrent()) ++not_current;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    handed.clear();  // dropped where none of their contexts is current
    CHECK(not_current == 0);
    DrainAll(windows);
    CHECK(renderer::GLName::LiveCount() == live_before);
}

TEST_CASE("a context handed from thread to thread is current on one of them at a time") {
    constexpr int kHandOvers = 12;
    auto windows = HeadlessWindows(1);
    if (windows.empty()) return;
    Window& window = *windows.front();

    std::atomic<bool> stop{false};
    std::atomic<int> seen_current_elsewhere{0};
    std::thread observer([&] {
        while (!stop.load()) {
            if (window.IsContextCurrent()) ++seen_current_elsewhere;
            if (renderer::GLContext::Current()) ++seen_current_elsewhere;
        }
    });
    std::shared_ptr<VertexBuffer> carried;
    std::atomic<int> not_current{0};  // Catch2 assertions are for the main thread only
    for (int i = 0; i < kHandOvers; ++i) {
        std::thread([&] {
            window.MakeCurrent();
            if (!window.IsContextCurrent()) ++not_current;
            carried = SmallBuffer();  // made here, dropped by the next thread or the main one
        }).join();
    }
    stop = true;
    observer.join();
    CHECK(seen_current_elsewhere == 0);
    CHECK(not_current == 0);
    carried.reset();
    DrainAll(windows);
}

/*
 * Numbers workers from a shared atomic counter and sets a thread-local to that number on the
 * worker thread before its body runs, so CurrentWorker returns 0 on other threads.
 */
#include "gui/core/worker.h"

#include <atomic>

#include "gui/core/runtime.h"
#include "platform/worker.h"

namespace velstro::gui {

namespace {
std::atomic<std::uint64_t> g_workersStarted{0};
thread_local std::uint64_t t_worker = 0;
}  // namespace

std::uint64_t StartWorker(std::function<void()> body) {
    // fetch_add returns the old value, so the first worker gets 1.
    const std::uint64_t number = g_workersStarted.fetch_add(1) + 1;
    auto numbered = [number, body = std::move(body)] {
        t_worker = number;
        body();
    };
    return CurrentBackend().StartWorker(std::move(numbered)) ? number : 0;
}

bool Backend::StartWorker(std::function<void()> body) {
    return platform::StartWorker(std::move(body));
}

std::uint64_t CurrentWorker() {
    return t_worker;
}

}  // namespace velstro::gui

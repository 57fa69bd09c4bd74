#include "gui/core/thread.h"

#include <atomic>
#include <thread>
#include <utility>

#include "gui/core/runtime.h"
#include "platform/worker.h"

namespace velstro::gui {

namespace {
std::atomic<std::uint64_t> g_workersStarted{0};
thread_local std::uint64_t t_worker = 0;
}  // namespace

bool AfxBeginThread(std::function<void()> body, int priority, UINT /*stackSize*/,
                    UINT /*createFlags*/, void* /*securityAttributes*/) {
    if (!body) return false;
    g_workersStarted.fetch_add(1);
    return CurrentBackend().StartWorker(std::move(body), priority);
}

bool Backend::StartWorker(std::function<void()> body, int /*priority*/) {
    // Called by AfxBeginThread on the UI thread: the worker takes the
    // number that it was just given.
    const std::uint64_t number = LastWorkerStarted();
    auto numbered = [body = std::move(body), number] {
        BecomeWorker(number);
        body();
    };
    // Whatever priority is asked for, the worker runs at the program's own:
    // at idle priority a busy machine starved it past the device's limits.
    return platform::StartWorker(std::move(numbered));
}

std::uint64_t LastWorkerStarted() {
    return g_workersStarted.load();
}

std::uint64_t CurrentWorker() {
    return t_worker;
}

void BecomeWorker(std::uint64_t number) {
    t_worker = number;
}

}  // namespace velstro::gui

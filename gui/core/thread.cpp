#include "gui/core/thread.h"

#include <atomic>
#include <thread>

#include "gui/core/runtime.h"
#include "platform/worker.h"

namespace velstro::gui {

namespace {
std::atomic<std::uint64_t> g_workersStarted{0};
thread_local std::uint64_t t_worker = 0;
}  // namespace

bool AfxBeginThread(AFX_THREADPROC proc, void* param, int priority, UINT /*stackSize*/,
                    UINT /*createFlags*/, void* /*securityAttributes*/) {
    if (proc == nullptr) return false;
    g_workersStarted.fetch_add(1);
    return CurrentBackend().StartWorker(proc, param, priority);
}

bool Backend::StartWorker(unsigned int (*proc)(void*), void* param, int /*priority*/) {
    // Called by AfxBeginThread on the UI thread: the worker takes the
    // number that it was just given.
    const std::uint64_t number = LastWorkerStarted();
    auto body = [proc, param, number] {
        BecomeWorker(number);
        proc(param);
    };
    // Whatever priority is asked for, the worker runs at the program's own:
    // at idle priority a busy machine starved it past the device's limits.
    return platform::StartWorker(std::move(body));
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

#include "gui/core/thread.h"

#include <atomic>

#include "gui/core/runtime.h"

namespace {
std::atomic<std::uint64_t> g_workersStarted{0};
thread_local std::uint64_t t_worker = 0;
}  // namespace

bool AfxBeginThread(AFX_THREADPROC proc, void* param, int priority, UINT /*stackSize*/,
                    UINT /*createFlags*/, void* /*securityAttributes*/) {
    if (proc == nullptr) return false;
    g_workersStarted.fetch_add(1);
    return velstro::gui::CurrentBackend().StartWorker(proc, param, priority);
}

namespace velstro::gui {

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

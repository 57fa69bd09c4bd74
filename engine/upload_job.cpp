#include "engine/upload_job.h"

#include <chrono>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "engine/phases.h"
#include "platform/mutex.h"

namespace velstro::engine {

namespace {

// What the process knows of its jobs. Nothing here owns memory, so a worker
// that ends while the program ends finds it whole.

// One job runs at a time; a later one waits here for the earlier.
platform::Mutex g_runGate;

// How many Runs are under way, for WaitForIdleEngine.
platform::Mutex g_idleMutex;
platform::CondVar g_idleChanged;
int g_running GUARDED_BY(g_idleMutex) = 0;

// AbortAll counts itself, so a job made before it knows itself cancelled,
// and closes the port of the one job that runs.
std::atomic<std::uint64_t> g_abortAllCount{0};
platform::Mutex g_runningMutex;
UploadJob* g_runningJob GUARDED_BY(g_runningMutex) = nullptr;

}  // namespace

UploadJob::UploadJob(JobRequest request, JobServices services,
                     std::shared_ptr<JobObserver> observer)
    : request_(std::move(request)),
      link_(std::move(services), std::move(observer)),
      abortAllsSeen_(g_abortAllCount.load()) {}

bool UploadJob::Cancelled() const {
    return cancelled_.load() || g_abortAllCount.load() != abortAllsSeen_;
}

void UploadJob::Run() {
    {
        platform::MutexLock lock(g_idleMutex);
        ++g_running;
    }
    {
        platform::MutexLock gate(g_runGate);
        {
            platform::MutexLock lock(g_runningMutex);
            g_runningJob = this;
        }
        // A job cancelled while it waited behind an earlier one neither reads
        // its files nor opens the port (whose failure would end the program).
        // Both files before the port: nothing goes out unless both can be
        // sent.
        if (!Cancelled() && ReadJobFiles(request_, link_, files_) && !Cancelled() &&
            link_.OpenPort(request_.port)) {
            // Pairs with Abort: either this load sees its cancel, or Abort's
            // ClosePort sees the port open and closes it (both sequentially
            // consistent), so an early Cancel is never lost.
            if (!Cancelled()) RunPhases();
            ReportLostLine();
            link_.ClosePort();
        }
        platform::MutexLock lock(g_runningMutex);
        g_runningJob = nullptr;
    }
    // Told under the lock: a program that sees no job run may end at once.
    platform::MutexLock lock(g_idleMutex);
    --g_running;
    g_idleChanged.NotifyAll();
}

void UploadJob::Abort() {
    cancelled_.store(true);
    link_.ClosePort();
}

void UploadJob::AbortAll() {
    g_abortAllCount.fetch_add(1);
    platform::MutexLock lock(g_runningMutex);
    if (g_runningJob != nullptr) g_runningJob->link_.ClosePort();
}

void UploadJob::RunPhases() {
    if (SyncBitRate(link_) == kPhaseFailed) return;
    if (SendLoader(link_, files_.loader) == kPhaseFailed) return;
    if (WaitErase(link_) == kPhaseFailed) return;
    (void)SendApplication(link_, files_.image);
}

void UploadJob::ReportLostLine() {
    // A port that failed under a cancel is the person's own doing, and the
    // phases say nothing of it. One that failed by itself (an adapter
    // pulled, a line hung up) would otherwise end the job without a word.
    if (!link_.PortFailed() || Cancelled() || link_.WarningShown()) return;
    std::string message = text::kPortLost;
    const std::string reason = link_.PortFailureReason();
    if (!reason.empty()) message += "\n" + reason;
    link_.Show(message, MessageKind::kWarning);
}

bool WaitForIdleEngine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    platform::MutexLock lock(g_idleMutex);
    while (g_running != 0) {
        if (!g_idleChanged.WaitUntil(g_idleMutex, deadline)) return g_running == 0;
    }
    return true;
}

}  // namespace velstro::engine

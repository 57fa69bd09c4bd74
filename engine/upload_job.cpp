#include "engine/upload_job.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/phases.h"
#include "platform/mutex.h"

namespace velstro::engine {

namespace {

// What the process knows of its jobs. File-scope, constructed before and
// destroyed after anything that runs a job.

// One job runs at a time; a later one waits here for the earlier.
platform::Mutex g_runGate;

// How many Runs are under way, for WaitForIdleEngine.
platform::Mutex g_idleMutex;
platform::CondVar g_idleChanged;
int g_running GUARDED_BY(g_idleMutex) = 0;

// Every job that exists, for AbortAll.
platform::Mutex g_jobsMutex;
std::vector<UploadJob*> g_jobs GUARDED_BY(g_jobsMutex);

}  // namespace

UploadJob::UploadJob(JobRequest request, JobServices services,
                     std::shared_ptr<JobObserver> observer)
    : request_(std::move(request)), link_(std::move(services), std::move(observer)) {
    platform::MutexLock lock(g_jobsMutex);
    g_jobs.push_back(this);
}

UploadJob::~UploadJob() {
    platform::MutexLock lock(g_jobsMutex);
    g_jobs.erase(std::find(g_jobs.begin(), g_jobs.end(), this));
}

void UploadJob::Run() {
    {
        platform::MutexLock lock(g_idleMutex);
        ++g_running;
    }
    {
        platform::MutexLock gate(g_runGate);
        // A job cancelled while it waited behind an earlier one neither reads
        // its files nor opens the port (whose failure would end the program).
        // Both files before the port: nothing goes out unless both can be
        // sent.
        if (!cancelled_.load() && ReadJobFiles(request_, link_, files_) && !cancelled_.load() &&
            link_.OpenPort(request_.port)) {
            // Pairs with Abort: either this load sees its cancel, or Abort's
            // ClosePort sees the port open and closes it (both sequentially
            // consistent), so an early Cancel is never lost.
            if (!cancelled_.load()) RunPhases();
            ReportLostLine();
            link_.ClosePort();
        }
    }
    {
        platform::MutexLock lock(g_idleMutex);
        --g_running;
    }
    g_idleChanged.NotifyAll();
}

void UploadJob::Abort() {
    cancelled_.store(true);
    link_.ClosePort();
}

void UploadJob::AbortAll() {
    platform::MutexLock lock(g_jobsMutex);
    for (UploadJob* job : g_jobs) job->Abort();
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
    if (!link_.PortFailed() || cancelled_.load() || link_.WarningShown()) return;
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

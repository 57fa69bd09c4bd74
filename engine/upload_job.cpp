#include "engine/upload_job.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/app_upload.h"
#include "engine/boot_loader.h"
#include "engine/erase_monitor.h"
#include "engine/job_events.h"
#include "engine/job_files.h"
#include "engine/messages.h"
#include "engine/serial_link.h"
#include "platform/file_access.h"
#include "platform/mutex.h"

// File-scope job state, constructed before and destroyed after anything that
// runs a job.
std::atomic<std::int32_t> g_phase{kPhaseIdle};
std::atomic<std::int32_t> g_progress{0};
std::atomic<std::int32_t> g_portOpen{0};
std::unique_ptr<velstro::platform::SerialPort> g_hComm;
std::string g_loaderAltName;
std::string g_loaderName;
std::string g_appPath;
std::string g_appName;
std::string g_portName;

namespace {

// Jobs are numbered when SetPort arms them; Abort cancels every armed job up
// to the newest one. A worker learns its number when it starts.
std::atomic<std::int64_t> g_jobsArmed{0};
std::atomic<std::int64_t> g_cancelledUpTo{-1};
thread_local std::int64_t t_jobNumber = -1;

// One worker runs a job at a time; a later one waits here for the earlier.
velstro::platform::Mutex g_workerGate;
velstro::platform::Mutex g_idleMutex;
velstro::platform::CondVar g_idleChanged;
int g_workersRunning GUARDED_BY(g_idleMutex) = 0;

// Worker only: descriptors the phases opened and did not close.
std::vector<int> g_jobFiles;

// Worker: the message for a line lost under a job nobody cancelled.
void ReportLostLine(std::int64_t job) {
    // A port that failed under a cancel is the person's own doing, and the
    // phases say nothing of it. One that failed by itself (an adapter
    // pulled, a line hung up) would otherwise end the job without a word.
    if (!PortFailedInJob() || job <= g_cancelledUpTo.load() || JobWarningShown()) return;
    std::string text = velstro::engine::text::kPortLost;
    std::string reason = PortFailureReason();
    if (!reason.empty()) text += "\n" + reason;
    ShowJobMessage(text, velstro::platform::MessageKind::kWarning);
}

}  // namespace

void CRomUploader::SetLoaderFiles(const std::string& first, const std::string& second) {
    g_loaderAltName = first;
    g_loaderName = second;
}

void CRomUploader::SetApplicationFiles(const std::string& first, const std::string& second) {
    g_appPath = first;
    g_appName = second;
}

namespace {

// A new job shows nothing of the one before: a job refused before the port
// never sets a phase of its own, and the dialog would go on showing the
// earlier job's end. Nobody is told: nothing has happened yet.
void ClearStatus() {
    g_phase.store(kPhaseIdle, std::memory_order_relaxed);
    g_progress.store(0, std::memory_order_relaxed);
}

}  // namespace

void CRomUploader::SetPort(const std::string& name) {
    g_portName = name;
    ClearStatus();
    g_jobsArmed.fetch_add(1);
}

void CRomUploader::Run() {
    std::int64_t job = t_jobNumber >= 0 ? t_jobNumber : g_jobsArmed.load();
    // Again here: an earlier worker that was still ending when this job was
    // armed may have written its status since.
    ClearStatus();
    ResetJobWarnings();
    ResetPortFailure();
    // A job cancelled while it waited behind an earlier one neither reads
    // its files nor opens the port (whose failure would end the program).
    if (job <= g_cancelledUpTo.load()) return;
    // Both files before the port: nothing goes out unless both can be sent.
    if (!LoadJobFiles()) {
        CloseAllJobFiles();
        return;
    }
    if (!OpenPort()) return;
    // Pairs with Abort: either this load sees its cancel, or Abort's
    // ClosePort sees the port open and closes it (both sequentially
    // consistent), so an early Cancel is never lost.
    if (job > g_cancelledUpTo.load()) RunPhases();
    ReportLostLine(job);
    ClosePort();
    CloseAllJobFiles();
}

void CRomUploader::Abort() {
    g_cancelledUpTo.store(g_jobsArmed.load());
    ClosePort();
}

int CRomUploader::GetStatus(int& progress) {
    progress = g_progress.load(std::memory_order_relaxed);
    return g_phase.load(std::memory_order_relaxed);
}

unsigned int UploadThreadProc(void* param) {
    t_jobNumber = g_jobsArmed.load();
    {
        velstro::platform::MutexLock lock(g_idleMutex);
        ++g_workersRunning;
    }
    {
        velstro::platform::MutexLock gate(g_workerGate);
        static_cast<CRomUploader*>(param)->Run();
    }
    {
        velstro::platform::MutexLock lock(g_idleMutex);
        --g_workersRunning;
    }
    g_idleChanged.NotifyAll();
    t_jobNumber = -1;
    return 0;
}

bool WaitForIdleEngine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    velstro::platform::MutexLock lock(g_idleMutex);
    while (g_workersRunning != 0) {
        if (!g_idleChanged.WaitUntil(g_idleMutex, deadline)) return g_workersRunning == 0;
    }
    return true;
}

void RunPhases() {
    if (SyncBitRate() == kPhaseFailed) return;
    if (SendLoader() == kPhaseFailed) return;
    if (WaitErase() == kPhaseFailed) return;
    (void)SendApplication();
}

const std::string& PickName(const std::string& first, const std::string& second) {
    return first.empty() ? second : first;
}

int OpenJobFile(const std::string& name, std::string& reason) {
    int fd = velstro::platform::OpenFileForReading(name, reason);
    if (fd >= 0) g_jobFiles.push_back(fd);
    return fd;
}

void CloseJobFile(int fd) {
    auto it = std::find(g_jobFiles.begin(), g_jobFiles.end(), fd);
    if (it == g_jobFiles.end()) return;
    g_jobFiles.erase(it);
    velstro::platform::CloseFile(fd);
}

void CloseAllJobFiles() {
    for (int fd : g_jobFiles) velstro::platform::CloseFile(fd);
    g_jobFiles.clear();
}

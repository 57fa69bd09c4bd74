#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_port.h"

// The upload job: one pass of the engine over the device. Its state is
// file-scope, so the engine holds one job at a time; the worker may outlive
// the dialog and the CRomUploader inside it.

// Phase codes, in the order a successful job sets them: 2, 3, 5, 6, 4, 7, 9.
enum UploadPhase : std::int32_t {
    kPhasePortError = 0,
    kPhaseIdle = 1,
    kPhaseSynchronising = 2,
    kPhaseSynchronised = 3,
    kPhaseErasing = 4,
    kPhaseSendingLoader = 5,
    kPhaseLoaderSent = 6,
    kPhaseSendingApplication = 7,
    kPhaseFinished = 9,
};

// Every phase returns one of these; only kPhaseFailed stops a job.
inline constexpr int kPhaseOk = 0;
inline constexpr int kPhaseFailed = 99;

// Top of the progress scale.
inline constexpr std::int32_t kProgressFull = 10000;

// --- File-scope job state -------------------------------------------------
// Phase and progress: written by the worker, read by GetStatus on the UI
// thread, each whole and without a lock (relaxed order).
extern std::atomic<std::int32_t> g_phase;
extern std::atomic<std::int32_t> g_progress;
// 1 while g_hComm is open. Taken from 1 to 0 by one exchange, so the port is
// closed exactly once per job whichever of Abort and the end of the job
// comes first.
extern std::atomic<std::int32_t> g_portOpen;
// The open port. Stored by OpenPort before g_portOpen becomes 1; replaced
// only by the next job's OpenPort, never destroyed under a running Abort.
extern std::unique_ptr<velstro::platform::SerialPort> g_hComm;
// Names, written on the UI thread before the worker starts, read by the
// worker. They go to the system unchanged.
extern std::string g_loaderAltName;
extern std::string g_loaderName;
extern std::string g_appPath;
extern std::string g_appName;
extern std::string g_portName;

class CRomUploader {
  public:
    // Copy the names into the file-scope state; nothing is tested. Call on
    // the UI thread before the worker starts.
    void SetLoaderFiles(const std::string& first, const std::string& second);
    void SetApplicationFiles(const std::string& first, const std::string& second);
    // Also arms the job that the next worker runs, so that an Abort that
    // comes before that worker has opened the port cancels it, and sets the
    // status back to idle with no progress.
    void SetPort(const std::string& name);

    // The worker's body: opens the port, runs the phases, closes the port
    // and every file the job opened.
    void Run();

    // UI thread: closes the port under the worker, whose next read or write
    // fails and ends its phase. Before the worker has opened the port it
    // cancels the armed job. Never waits for the worker.
    void Abort();

    // Any thread: writes the progress, then returns the phase code; two
    // separate reads without a lock.
    int GetStatus(int& progress);
};

// Entry of the worker thread, given the engine's address. Waits until any
// earlier worker has ended, then runs the job. Returns 0.
unsigned int UploadThreadProc(void* param);

// The phase sequence; stops at the first kPhaseFailed.
void RunPhases();

// Of two names, the first unless it is empty.
const std::string& PickName(const std::string& first, const std::string& second);

// Files the phases open are recorded here and closed at the end of the job,
// whatever path the job took. A failed open gives -1 and says why in reason.
int OpenJobFile(const std::string& name, std::string& reason);
void CloseJobFile(int fd);
void CloseAllJobFiles();

// Blocks until no worker is running; for tests and for a program that is
// about to end. Returns false if a worker was still running after timeoutMs.
bool WaitForIdleEngine(int timeoutMs);

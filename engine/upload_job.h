#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/job_files.h"
#include "engine/job_link.h"
#include "engine/job_observer.h"
#include "engine/job_services.h"

namespace velstro::engine {

// One pass of the engine over the device: reads the loader and the image,
// opens the port, runs the phases, closes everything it opened. A job owns
// its state; the front end and the worker share it (std::shared_ptr), so the
// worker may outlive the dialog that started it.
//
// One job runs at a time in a process: a later job's Run waits until the
// earlier one has ended (a box it shows holds the next job back).
class UploadJob {
  public:
    UploadJob(JobRequest request, JobServices services, std::shared_ptr<JobObserver> observer);
    UploadJob(const UploadJob&) = delete;
    UploadJob& operator=(const UploadJob&) = delete;

    // The worker's body; once per job. Returns when the job has ended.
    void Run();

    // Any thread, never waits: closes the port under the worker, whose next
    // read or write fails and ends its phase; a job not yet at its port is
    // cancelled and neither reads its files nor opens the port.
    void Abort();

    // Any thread: the phase code and the progress, each read whole without a
    // lock; idle with no progress until the job's first phase.
    JobStatus Status() const { return link_.Status(); }

    const JobRequest& Request() const { return request_; }
    // The loader and image as the job read them; whole only once Run has
    // returned, and empty when the job never read them.
    const JobFiles& Files() const { return files_; }
    // What the phases work through; a test may play the worker on it.
    JobLink& Link() { return link_; }

    // Any thread, never waits: aborts every job of this process that exists
    // (a program that is told to end).
    static void AbortAll();

  private:
    bool Cancelled() const;
    void RunPhases();
    void ReportLostLine();

    const JobRequest request_;
    JobLink link_;
    JobFiles files_;
    std::atomic<bool> cancelled_{false};
    const std::uint64_t abortAllsSeen_;
};

// Blocks until no job's Run is under way; for tests and for a program that is
// about to end. Returns false if one still ran after timeoutMs.
bool WaitForIdleEngine(int timeoutMs);

}  // namespace velstro::engine

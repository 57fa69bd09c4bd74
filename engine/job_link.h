#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "engine/job_observer.h"
#include "engine/job_services.h"
#include "platform/serial_port.h"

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

namespace velstro::engine {

struct JobStatus {
    std::int32_t phase = kPhaseIdle;
    std::int32_t progress = 0;
};

// What the phases work through: one job's port, its clock, its status and
// its observer. Everything but Status and ClosePort belongs to the job's
// worker.
class JobLink {
  public:
    // A null observer: nobody listens, messages count as dismissed at once.
    JobLink(JobServices services, std::shared_ptr<JobObserver> observer);
    ~JobLink();
    JobLink(const JobLink&) = delete;
    JobLink& operator=(const JobLink&) = delete;

    // Opens and configures the port. When it cannot: "Port Open Error" with
    // the reason on its second line, phase 0, and the end of the program;
    // returns false only where the end of the program returned.
    bool OpenPort(const std::string& name);
    // Takes a port that is already open as the job's own (OpenPort's last
    // step), and tells the observer.
    void UsePort(std::unique_ptr<platform::SerialPort> port, const std::string& path = {},
                 const std::string& settings = {});
    // Any thread: closes the port once, whichever of Abort and the end of
    // the job comes first; later calls do nothing.
    void ClosePort();
    bool PortOpen() const { return portOpen_.load() == 1; }

    // One byte with a read time-out of about 10 ms: failure, no byte, or a byte.
    platform::ReadOutcome ReadByte(std::uint8_t& byte);
    // All bytes in order, no time limit; false when the port failed or closed.
    bool Write(const std::uint8_t* data, std::size_t count);
    // Reads until b arrives (kPhaseOk) or a read fails (kPhaseFailed). Other
    // bytes are dropped; no time limit.
    int WaitForByte(std::uint8_t b);

    // The calendar clock in whole seconds.
    std::time_t Clock();
    // Waits until the clock has moved on by n whole seconds, asleep in
    // between; no port access.
    void WaitSeconds(int n);

    // Stored where Status reads them, and told to the observer.
    void SetPhase(std::int32_t phase);
    void SetProgress(std::int32_t progress);
    void AddProgress(std::int32_t step);
    // Any thread: two separate reads without a lock.
    JobStatus Status() const;

    // Shows a message through the observer; returns once it is dismissed.
    void Show(const std::string& text, MessageKind kind);
    JobObserver& Observer() { return *observer_; }

    // True once this job has shown a warning.
    bool WarningShown() const { return warningShown_; }
    // True when a read or write of this job failed.
    bool PortFailed() const { return portFailed_; }
    // The port's own words on its failure; empty after a Close (a cancel).
    std::string PortFailureReason() const;

  private:
    JobServices services_;
    std::shared_ptr<JobObserver> observer_;
    // Stored before portOpen_ becomes 1 and kept until the link goes, so a
    // ClosePort that took the flag always finds it.
    std::unique_ptr<platform::SerialPort> port_;
    // 1 while port_ is open; taken from 1 to 0 by one exchange, so the port
    // is closed exactly once.
    std::atomic<std::int32_t> portOpen_{0};
    // Written by the worker, read by the front end's timer, each whole and
    // without a lock (relaxed order).
    std::atomic<std::int32_t> phase_{kPhaseIdle};
    std::atomic<std::int32_t> progress_{0};
    bool warningShown_ = false;
    bool portFailed_ = false;
};

}  // namespace velstro::engine

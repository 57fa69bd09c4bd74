#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/wake_event.h"
#include "sim/device_config.h"
#include "sim/device_model.h"
#include "sim/job_report.h"
#include "sim/pty.h"

namespace velstro::sim {

// Where the simulated device stands, as another thread sees it.
struct DeviceStatus {
    // The furthest point of the latest job, kept after it ends until the next
    // job reaches a point of its own.
    std::optional<StepPoint> reached;
    std::size_t jobsEnded = 0;
    std::size_t jobsCompleted = 0;
    bool running = false;  // the device serves the line
    bool ended = false;    // it has stopped serving and closed the line
    bool hungUp = false;   // it ended by hanging up as configured
};

// The simulated device on a pseudo-terminal: open it, hand the slave path to
// a host, and run it on a thread of its own (Start) or the caller's (Run).
// Every method may be called from any thread, except Open, Run, Start and
// SetJobCallback, which belong to the thread that owns the device.
class Device {
  public:
    using JobCallback = std::function<void(const JobReport&)>;

    explicit Device(const DeviceConfig& config);
    ~Device();  // stops and waits for the device's thread
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Creates the pseudo-terminal. False, with the reason in `error`, when the
    // configuration is invalid or the pair cannot be made.
    bool Open(std::string* error);
    // The path a host opens. Empty before Open.
    const std::string& slavePath() const { return slavePath_; }

    // Called on the device's thread as each job ends, before waiters wake.
    void SetJobCallback(JobCallback callback) { onJobEnd_ = std::move(callback); }

    // Serves the line on the calling thread until Stop, a configured hang-up,
    // the end of a `once` job, or `stopFd` becoming readable. Closes the line
    // before it returns.
    void Run(int stopFd = -1);
    // Open (if not yet open) and Run on a thread of the device's own.
    bool Start(std::string* error);
    // Ends Run at its next turn, at any moment. Safe from any thread.
    void Stop();

    DeviceStatus status() const;
    std::vector<JobReport> jobs() const;  // the jobs that have ended, oldest first
    JobReport currentJob() const;

    // Each waits until its condition holds or the timeout passes, and says
    // whether it holds.
    bool WaitUntil(const std::function<bool(const DeviceStatus&)>& condition,
                   std::chrono::milliseconds timeout) const;
    bool WaitForStep(StepPoint point, std::chrono::milliseconds timeout) const;
    bool WaitForJobs(std::size_t ended, std::chrono::milliseconds timeout) const;
    bool WaitForEnd(std::chrono::milliseconds timeout) const;

  private:
    class Loop;

    // Hands ended jobs to the callback, then to the waiters.
    void Publish(std::vector<JobReport> ended);

    const DeviceConfig config_;
    std::optional<Pty> pty_;
    std::string slavePath_;
    platform::WakeEvent wakeup_;
    std::atomic<bool> stopRequested_{false};
    JobCallback onJobEnd_;
    std::thread thread_;

    mutable platform::Mutex mutex_;
    mutable platform::CondVar changed_;
    DeviceModel model_ GUARDED_BY(mutex_);
    std::vector<JobReport> jobs_ GUARDED_BY(mutex_);
    DeviceStatus status_ GUARDED_BY(mutex_);
};

}  // namespace velstro::sim

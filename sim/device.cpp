/*
 * Runs a simulated device on a pseudo-terminal. Open checks the configuration and makes the pair,
 * and Run serves it through Loop on the calling thread, or Start does so on a new thread. Stop
 * sets a flag and signals the wake event so that Loop's poll returns. Loop hands ended jobs to
 * Publish. Publish, the snapshot getters and the waits all share mutex_ and the condition variable
 * changed_.
 */
#include "sim/device.h"

#include "sim/device_loop.h"

namespace velstro::sim {

Device::Device(const DeviceConfig& config) : config_(config), model_(config_) {}

Device::~Device() {
    // Stopping before the join makes the loop leave. Without it, join would block for as long as
    // the device serves.
    Stop();
    if (thread_.joinable()) thread_.join();
}

bool Device::Open(std::string* error) {
    if (std::string problem = ValidateConfig(config_); !problem.empty()) {
        *error = problem;
        return false;
    }
    // Checked before the pty is made, so a failure leaves pty_ empty and Start will try Open
    // again.
    if (!wakeup_.valid()) {
        *error = "cannot make a wake-up event";
        return false;
    }
    pty_ = Pty::Create(error);
    if (!pty_) return false;
    slavePath_ = pty_->slavePath();
    return true;
}

void Device::Run(int stopFd) {
    // Without an open pty, Run returns before marking the device running. Status then never
    // becomes running or ended, so WaitForEnd only times out.
    if (!pty_ || !pty_->open()) return;
    {
        platform::MutexLock lock(mutex_);
        status_.running = true;
    }
    changed_.NotifyAll();
    Loop(*this, stopFd).Run();
}

bool Device::Start(std::string* error) {
    if (!pty_ && !Open(error)) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Device::Stop() {
    // The flag is set before the signal, so the loop, woken by the event, sees it at the top of
    // its next turn.
    stopRequested_ = true;
    wakeup_.Signal();
}

void Device::Publish(std::vector<JobReport> ended) {
    // The callback runs without mutex_ held and before the counts change. It may therefore call
    // status() or jobs() without deadlock.
    for (const JobReport& job : ended) {
        if (onJobEnd_) onJobEnd_(job);
    }
    {
        platform::MutexLock lock(mutex_);
        for (JobReport& job : ended) {
            ++status_.jobsEnded;
            if (job.completed()) ++status_.jobsCompleted;
            jobs_.push_back(std::move(job));
        }
    }
    changed_.NotifyAll();
}

DeviceStatus Device::status() const {
    platform::MutexLock lock(mutex_);
    return status_;
}

std::vector<JobReport> Device::jobs() const {
    platform::MutexLock lock(mutex_);
    return jobs_;
}

JobReport Device::currentJob() const {
    platform::MutexLock lock(mutex_);
    return model_.job();
}

bool Device::WaitUntil(const std::function<bool(const DeviceStatus&)>& condition,
                       std::chrono::milliseconds timeout) const {
    // The deadline is fixed once, so spurious wake-ups do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::MutexLock lock(mutex_);
    while (!condition(status_)) {
        // On timeout the condition is checked one last time, so a change that races the deadline
        // still counts.
        if (!changed_.WaitUntil(mutex_, deadline)) return condition(status_);
    }
    return true;
}

bool Device::WaitForStep(StepPoint point, std::chrono::milliseconds timeout) const {
    // Before any point is reached, reached is empty and the condition fails. Otherwise any point
    // at or past `point` satisfies it.
    return WaitUntil([&](const DeviceStatus& s) { return s.reached && *s.reached >= point; },
                     timeout);
}

bool Device::WaitForJobs(std::size_t ended, std::chrono::milliseconds timeout) const {
    return WaitUntil([&](const DeviceStatus& s) { return s.jobsEnded >= ended; }, timeout);
}

bool Device::WaitForEnd(std::chrono::milliseconds timeout) const {
    return WaitUntil([](const DeviceStatus& s) { return s.ended; }, timeout);
}

}  // namespace velstro::sim

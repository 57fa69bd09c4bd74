#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/device_config.h"
#include "sim/job_report.h"

namespace velstro::sim {

// One thing the device does on the line, carried out by the runner in order.
struct Output {
    using Clock = std::chrono::steady_clock;
    enum class Kind {
        kByte,    // send `byte`, not before `notBefore`
        kStep,    // the job reaches `step` once everything before has gone out
        kHangUp,  // close the line once everything before has been read
    };
    Kind kind = Kind::kByte;
    std::uint8_t byte = 0;
    StepPoint step;
    Clock::time_point notBefore{};
};

// The device's side of the conversation: the boot program, then the loader
// with its erase report, frame checks and flash model. It does no I/O and
// keeps no clock: it is told each received byte with the time it is acted on,
// and queues what the device sends. Not thread-safe; the runner serialises.
class DeviceModel {
  public:
    using Clock = std::chrono::steady_clock;

    explicit DeviceModel(const DeviceConfig& config);

    void OnByte(std::uint8_t byte, Clock::time_point now);

    // The runner has carried out every output before this step marker.
    void OnStepReached(StepPoint point);

    // Ends the current job with `end` (reported if it has begun) and waits for
    // the next one.
    void EndJob(JobEnd end);
    // Another host has the line: its first probe starts a new job whatever
    // the job under way was waiting for, with no pause needed.
    void NewHostCame() { newHost_ = true; }

    std::deque<Output>& outbox() { return outbox_; }
    const JobReport& job() const { return job_; }
    bool jobBegun() const { return job_.bytesReceived > 0; }
    // Counts the jobs the model has started afresh, the one under way included.
    std::uint64_t jobNumber() const { return jobNumber_; }

    // Jobs that have ended since the last call, oldest first.
    std::vector<JobReport> TakeEndedJobs();

  private:
    enum class State {
        kSync,          // counting bit-rate probes
        kAwaitRequest,  // answered; waiting for 0x55
        kLengthHigh,    // waiting for the loader length
        kLengthLow,
        kLoaderBytes,
        kAwaitFrame,  // looking for a frame's start mark
        kFrame,       // inside a frame
        kDone,        // the last frame has been answered
    };

    bool StartsNewJob(std::uint8_t byte, Clock::time_point now) const;
    void ResetJob();
    void OnSyncByte(std::uint8_t byte, Clock::time_point now);
    void OnFrameByte(std::uint8_t byte, Clock::time_point now);
    void FinishLoader(Clock::time_point now);
    void FinishFrame(Clock::time_point now);
    void Echo(std::uint8_t byte, Clock::time_point now);
    void Send(std::uint8_t byte, Clock::time_point when);
    void Reach(StepPoint point);

    DeviceConfig config_;
    State state_ = State::kSync;
    JobReport job_;
    std::vector<JobReport> ended_;
    std::deque<Output> outbox_;
    bool silent_ = false;
    bool newHost_ = false;
    std::uint64_t jobNumber_ = 0;
    int zeros_ = 0;
    int marks_ = 0;  // start-mark bytes seen while looking for a frame
    std::vector<std::uint8_t> frame_;
    std::uint16_t dataSum_ = 0;  // byte sum of every block received in this job
    Clock::time_point lastInput_{};
};

}  // namespace velstro::sim

#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/device.h"
#include "sim/line_pacer.h"
#include "sim/pty.h"

namespace velstro::sim {

// The poll loop of one Run: what has been read and not yet acted on, what is
// due to be written, and the line's pacing. Lives on the device's thread.
class Device::Loop {
  public:
    using Clock = std::chrono::steady_clock;

    Loop(Device& device, int stopFd) : device_(device), stopFd_(stopFd) {}

    void Run();

  private:
    enum class Ending { kNone, kStopped, kHungUp, kHostLeft };

    struct Received {
        std::uint8_t byte;
        Clock::time_point due;  // when the device acts on it
    };

    void Turn(Clock::time_point now);
    void ReleaseOutput(Clock::time_point now) REQUIRES(device_.mutex_);
    bool WriteWire(Clock::time_point now);
    bool ReadLine(Clock::time_point now);
    bool DrainedForHangUp(Clock::time_point now) const;
    void ReleaseSlaveWhenDone();
    void HostLeft();
    void HostsChanged(Pty::HostsSeen seen);
    std::optional<Clock::time_point> NextDue(Clock::time_point now) const;

    bool paced() const { return device_.config_.paced; }
    Pty& pty() { return *device_.pty_; }

    Device& device_;
    int stopFd_;
    std::deque<Received> input_;
    std::vector<std::uint8_t> wire_;  // released, not yet taken by the master
    LinePacer inPacer_;
    LinePacer outPacer_;
    std::optional<Clock::time_point> nextOutput_;
    bool stepped_ = false;  // a step was reached in this turn
    bool hangingUp_ = false;
    // Bytes read from the line since the host notices were last taken.
    std::size_t bytesSinceNotices_ = 0;
    // The model's job that had begun when the notices were last taken; 0 for
    // none.
    std::uint64_t jobBegunAtNotices_ = 0;
    Clock::time_point hangUpLimit_{};
    Clock::time_point lastWrite_{};
    Ending ending_ = Ending::kNone;
};

}  // namespace velstro::sim

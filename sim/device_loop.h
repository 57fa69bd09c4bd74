#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/device.h"
#include "sim/line_pacer.h"

namespace velstro::sim {

// The poll loop of one Run: what has been read and not yet acted on, what is
// due to be written, and the line's pacing. Lives on the device's thread.
class Device::Loop {
  public:
    using Clock = std::chrono::steady_clock;

    Loop(Device& device, int stop_fd) : device_(device), stop_fd_(stop_fd) {}

    void Run();

  private:
    enum class Ending { kNone, kStopped, kHungUp, kHostLeft };

    struct Received {
        std::uint8_t byte;
        Clock::time_point due;  // when the device acts on it
    };

    void Turn(Clock::time_point now);
    void ReleaseOutput(Clock::time_point now);
    bool WriteWire(Clock::time_point now);
    bool ReadLine(Clock::time_point now);
    bool DrainedForHangUp(Clock::time_point now) const;
    void ReleaseSlaveWhenDone();
    std::optional<Clock::time_point> NextDue(Clock::time_point now) const;

    bool paced() const { return device_.config_.paced; }
    Pty& pty() { return *device_.pty_; }

    Device& device_;
    int stop_fd_;
    std::deque<Received> input_;
    std::vector<std::uint8_t> wire_;  // released, not yet taken by the master
    LinePacer in_pacer_;
    LinePacer out_pacer_;
    std::optional<Clock::time_point> next_output_;
    bool stepped_ = false;  // a step was reached in this turn
    bool hanging_up_ = false;
    Clock::time_point hang_up_limit_{};
    Clock::time_point last_write_{};
    Ending ending_ = Ending::kNone;
};

}  // namespace velstro::sim

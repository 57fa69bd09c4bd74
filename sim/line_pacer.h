#pragma once

#include <chrono>
#include <cstdint>

namespace velstro::sim {

// Hands out the times at which bytes occupy one direction of a serial line.
// Slots are counted from the start of a busy run, so rounding never adds up:
// 3840 back-to-back bytes at 38400 bit/s 8N1 take exactly one second.
class LinePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit LinePacer(std::int64_t bytesPerSecond = 3840) : rate_(bytesPerSecond) {}

    // The start of the next byte's slot, not before `earliest`.
    Clock::time_point Next(Clock::time_point earliest) const;
    // The same, and takes that slot.
    Clock::time_point Reserve(Clock::time_point earliest);

    // The duration of one byte on the line.
    Clock::duration ByteTime() const { return Offset(1); }

  private:
    Clock::duration Offset(std::int64_t bytes) const;

    std::int64_t rate_;
    Clock::time_point anchor_{};  // start of the current busy run
    std::int64_t reserved_ = 0;   // bytes reserved since the anchor
};

}  // namespace velstro::sim

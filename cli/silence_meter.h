#pragma once

#include <chrono>
#include <cstdint>

namespace velstro::cli {

// How long the device has had the chance to answer and has not, counted from
// the main thread's regular checks. Each gap between two checks adds at most
// `maxStep`: a host that was not running (Ctrl-Z, a laptop's sleep, a paused
// virtual machine) adds one step, not the time it was away, since the device
// could not be heard then. A verdict waits for a check that followed an
// ordinary gap, so that the reader has drained what the driver kept for it
// while the host was away.
// Thread contract: one thread.
class SilenceMeter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SilenceMeter(Clock::duration maxStep) : maxStep_(maxStep) {}

    // One check at `now`; `answers` counts what the device has said so far
    // (bytes read, phases reached). A change starts the silence again.
    void Observe(Clock::time_point now, std::uint64_t answers);

    // The silence so far, in seconds.
    double Seconds() const { return std::chrono::duration<double>(silent_).count(); }

    // The silence has lasted `limit` seconds and the last gap was ordinary.
    bool Exceeds(double limit) const { return settled_ && Seconds() >= limit; }

  private:
    Clock::duration maxStep_;
    Clock::duration silent_{};
    Clock::time_point lastCheck_{};
    std::uint64_t answers_ = 0;
    bool started_ = false;
    bool settled_ = false;
};

}  // namespace velstro::cli

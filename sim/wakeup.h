#pragma once

#include "platform/unique_fd.h"

namespace velstro::sim {

// A self-pipe: Signal() makes read_fd() readable, to wake a poll loop.
// Signal() is safe from any thread and from a signal handler.
class Wakeup {
  public:
    Wakeup();

    bool valid() const { return read_.valid() && write_.valid(); }
    int read_fd() const { return read_.get(); }
    int write_fd() const { return write_.get(); }
    void Signal() const;
    // Empties the pipe after a wake-up has been seen.
    void Drain() const;

  private:
    platform::UniqueFd read_;
    platform::UniqueFd write_;
};

// Writes one byte to `fd`, ignoring a full pipe. Safe in a signal handler.
void SignalFd(int fd);

}  // namespace velstro::sim

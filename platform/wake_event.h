#pragma once

#include "platform/unique_fd.h"

namespace velstro::platform {

// Wakes a thread that waits in poll (POSIX): Signal makes Descriptor readable
// until Drain. The wake-ups are counted, so none is lost and one Drain takes
// them all. Signal is safe from any thread and from a signal handler.
class WakeEvent {
  public:
    WakeEvent();

    bool valid() const { return fd_.valid(); }
    int Descriptor() const { return fd_.get(); }
    void Signal() const;
    void Drain() const;
    // Closes the descriptor; only once nothing waits on it any more.
    void Close() { fd_.reset(); }

  private:
    UniqueFd fd_;
};

}  // namespace velstro::platform

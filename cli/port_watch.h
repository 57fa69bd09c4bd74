#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/serial_port.h"

namespace velstro::cli {

// Sits between the engine and the real port opener: remembers why the last
// open failed (for the line after "Port Open Error"), and counts the bytes the
// engine writes in each phase, for the progress's "bytes sent".
// Thread contract: Wrap's opener and the port run on the worker; every other
// member may be called from any thread, as long as this object outlives the job.
class PortWatch {
  public:
    using Opener = std::function<platform::OpenResult(const std::string&)>;

    Opener Wrap(Opener open);

    // Why the last open failed; failure kNone when it did not.
    platform::OpenResult LastFailure() const;

    // Bytes the port has taken while the engine was in the phase.
    std::int64_t BytesWrittenIn(int phase) const;

  private:
    class CountingPort;

    mutable std::mutex mutex_;
    platform::OpenResult lastFailure_;  // guarded by mutex_; never holds a port
    // Shared with the counting port: the engine keeps its port object after
    // the job, until the next job opens one.
    std::shared_ptr<std::array<std::atomic<std::int64_t>, 10>> written_ =
        std::make_shared<std::array<std::atomic<std::int64_t>, 10>>();
};

}  // namespace velstro::cli

#pragma once

#include <memory>

#include "platform/end_signals.h"

namespace velstro::platform {

// The end of a job run by another program (velstro-cli's jobs for many
// ports): that program keeps the job's standard input as its channel, on
// every system alike. A byte on it is the end signal the parent passes on;
// its end (the parent closed it, or ended however it ended) is a hang-up.
// Either ends the job through `signals`, as that signal would.
// Only for a job whose input is such a pipe: a terminal or the null device as
// input would end the job at once or never.
class StdinWatch {
  public:
    // signals must outlive the watch.
    explicit StdinWatch(EndSignals& signals);
    // Returns once the watch has stopped.
    ~StdinWatch();
    StdinWatch(const StdinWatch&) = delete;
    StdinWatch& operator=(const StdinWatch&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velstro::platform

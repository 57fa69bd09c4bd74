#pragma once

#include <memory>

namespace velstro::cli {

// Catches the user's interrupt (Ctrl-C, and SIGTERM or Ctrl-Break and the
// console's close box, as the system has them) for the life of one job, and
// takes the handlers down after. One per process at a time.
class SignalCatcher {
  public:
    SignalCatcher();
    ~SignalCatcher();
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    // Waits up to timeoutMs; true when an interrupt came.
    bool Wait(int timeoutMs);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// True when standard error is a terminal that can redraw one line in place.
bool StderrIsTerminal();

}  // namespace velstro::cli

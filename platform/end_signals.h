#pragma once

#include <memory>

namespace velstro::platform {

// The requests that end a program: SIGINT, SIGTERM, SIGHUP and SIGQUIT on
// POSIX (Ctrl-C, kill, a closed terminal or ssh session, Ctrl-\); Ctrl-C,
// Ctrl-Break and the console's close box on Windows, reported as SIGINT,
// SIGQUIT and SIGHUP. They end a job through Abort, never by killing the
// process under a port.
//
// Construct on the main thread before any other thread starts: on POSIX the
// signals are blocked in every thread from then on and arrive on a
// descriptor, so no handler runs and none can be lost between a check and a
// wait. One per process at a time; the destructor puts the mask back.
class EndSignals {
  public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Waits up to timeoutMs (0: only looks) for one request; returns its
    // signal number, or 0 when none came.
    int Wait(int timeoutMs);
    // The same, ending as well when alsoFd (POSIX; -1 for none) turns
    // readable, for a loop that waits on one more source of events.
    int Wait(int timeoutMs, int alsoFd);

    // POSIX: a descriptor that is readable while a request is pending, for
    // a main loop that waits on other things too; -1 on Windows.
    int Descriptor() const;

    // Any thread: ends a Wait at once (it returns 0), so that the waiting
    // thread sees at once what the caller has changed, such as a job's end.
    void Wake();

    // Any thread: a request as if the signal had come, for a program that
    // is asked to end through a channel of its own (see StdinWatch). Wait
    // returns it.
    void Request(int signal);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The exit status of a program ended by the signal: 128 + its number.
inline int ExitStatusForSignal(int signal) {
    return 128 + signal;
}

// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", or "signal N".
const char* SignalName(int signal);

}  // namespace velstro::platform

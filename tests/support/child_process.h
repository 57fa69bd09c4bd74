#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velstro::test {

// How the child's standard descriptors start: collected through pipes, or
// closed, as a shell's `<&- >&- 2>&-` leaves them.
struct ChildStreams {
    bool closeStdin = false;
    bool closeStdout = false;
    bool closeStderr = false;
};

// Changes to the child's environment: a name set to a value, or taken out
// (nullopt). Every other variable is passed on as this process has it.
using ChildEnvironment = std::map<std::string, std::optional<std::string>>;

// A program a test or a benchmark runs, with its standard output and error collected. A
// child still running at the deadline is killed, so a test never hangs.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDir = "", ChildStreams streams = {},
                 const ChildEnvironment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads its output until a line of standard output appears (true) or the
    // timeout passes.
    bool WaitForStdoutLine(std::string& line, std::chrono::milliseconds timeout);
    // Reads its output until standard error holds text (true) or the timeout.
    bool WaitForStderr(const std::string& text, std::chrono::milliseconds timeout);
    // Reads its output until standard output holds text that many times
    // (true) or the timeout passes.
    bool WaitForStdout(const std::string& text, std::size_t times,
                       std::chrono::milliseconds timeout);

    void Signal(int sig);

    // The reader of its standard output goes away, as `head -c1` does once
    // it has its byte: later writes fail with EPIPE.
    void CloseStdout();

    // Waits for the end; returns the exit status, 128 + signal when killed by
    // one, or -1 when it had to be killed at the deadline.
    int Wait(std::chrono::milliseconds timeout);

    // The processor time (user and system) the child used; known after Wait.
    double CpuSeconds() const;

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

  private:
    // One round of reading both pipes, at most timeoutMs long (-1: until
    // something comes); with untilEnd the round also ends when the process does.
    void Pump(int timeoutMs, bool untilEnd);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int endFd_ = -1;  // the process's own descriptor (pidfd), -1 where there is none
    int status_ = -2;
    rusage usage_{};
    std::string out_;
    std::string err_;
};

}  // namespace velstro::test

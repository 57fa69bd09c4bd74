#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velstro::platform {

// A program started by this one, whose standard output this one reads. Its
// standard error is the null device; its standard input is a pipe from this
// process that ends when this process ends, however it ends (see
// StdinWatch). It gets the end signals' default handling, whatever this
// process blocks. It does not outlive this process: on Linux the kernel
// hangs it up (SIGHUP) when this process ends, on Windows a kill-on-close job
// object ends it.
// Thread contract: ReadOutput may run on one thread while another calls
// RequestEnd; Wait and the destructor run after the reading has ended.
class ChildProcess {
  public:
    // arguments[0] is the program's name as it sees it. Returns null and
    // sets error when the program cannot be started.
    static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               std::string& error);

    virtual ~ChildProcess() = default;

    // Blocks until output comes: the number of bytes read, 0 once the
    // program has closed its output, -1 on an error.
    virtual long ReadOutput(char* buffer, std::size_t size) = 0;

    // Asks the program to end as the end signal would (SIGINT, SIGTERM,
    // SIGHUP, SIGQUIT), so that it releases what it holds: the signal itself
    // where the system has signals, and on every system the signal's number
    // on the program's input, which is then closed.
    virtual void RequestEnd(int signal) = 0;

    // Waits for the program's end: its exit status, or 128 + N when signal
    // N ended it.
    virtual int Wait() = 0;
};

// The path of the running program, for starting another copy of it; empty
// when the system cannot tell.
std::string OwnExecutable();

}  // namespace velstro::platform

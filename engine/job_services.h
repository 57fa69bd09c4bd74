#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/serial_port.h"

namespace velstro::engine {

// What a job needs from the operating system, handed to the job when it is
// made: the programs give the real ones, tests scripted ones. A job reads
// them on its worker only.
struct JobServices {
    // Opens and configures the named serial port.
    std::function<platform::OpenResult(const std::string& name)> openPort;
    // The calendar clock in whole seconds.
    std::function<std::time_t()> clock;
    // Blocks until about when clock() next changes. Empty: a wait reads the
    // clock again at once (a test's clock moves as it is read).
    std::function<void()> sleepToNextSecond;
    // Ends the program with the exit code, after "Port Open Error". It may
    // return (the command-line program ends from its main thread, a test
    // records it); the job then ends without running a phase.
    std::function<void(int exitCode)> endProgram;
};

// The real services of this system: its serial port, time(), a sleep to the
// clock's next whole second, and an end of the program at once.
JobServices RealServices();

}  // namespace velstro::engine

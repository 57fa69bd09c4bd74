#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/job_observer.h"
#include "platform/message_sink.h"
#include "platform/serial_port.h"

namespace velstro::platform {

// Everything the upload engine needs from the operating system that a test
// may want to replace. The programs install the real services at start-up,
// tests install scripted ones; nothing else is installable.
//
// Install before a job starts and not while a worker runs: the worker reads
// these without a lock.
struct Services {
    // Opens and configures the named serial port.
    std::function<OpenResult(const std::string& name)> openPort;
    // The calendar clock in whole seconds.
    std::function<std::time_t()> clock;
    // Blocks until about when clock() next changes. Empty: a wait reads the
    // clock again at once (a test's clock moves as it is read).
    std::function<void()> sleepToNextSecond;
    // Shows a message; returns only when the user has dismissed it.
    // May be called from any thread.
    std::function<void(const std::string& text, MessageKind kind)> showMessage;
    // Ends the program with the exit code, after "Port Open Error". It may
    // return (the command-line program ends from its main thread, a test
    // records it); the engine then ends the job without running a phase.
    std::function<void(int exitCode)> endProgram;
    // Told each event of a job on the worker; empty where nobody listens
    // (the desktop program polls GetStatus as its dialog does).
    std::shared_ptr<JobObserver> observer;
};

// The real services of this operating system: the POSIX serial port, time(),
// and a message sink that prints on standard error (the CLI's behaviour).
Services RealServices();

void InstallServices(Services services);
const Services& CurrentServices();

}  // namespace velstro::platform

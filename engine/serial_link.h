#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/serial_port.h"

// The engine's channel to the device: the job's port g_hComm (upload_job.h),
// its one-byte read and its write, and the two waits the phases build on.

// Opens and configures g_portName. When it cannot: "Port Open Error", phase
// 0, and the end of the program; returns false only where the end of the
// program returned (a test's stand-in).
bool OpenPort();

// Closes the port once per job, from Abort (UI thread) or the end of the job
// (worker), whichever comes first; the later call does nothing.
void ClosePort();

// One byte with a read time-out of about 10 ms: failure, no byte, or a byte.
velstro::platform::ReadOutcome ReadPortByte(std::uint8_t& byte);

// All bytes in order, no time limit; false when the port failed or closed.
bool WritePort(const std::uint8_t* data, std::size_t count);

// True when a read or write of the running job failed; reset when a job
// starts. Worker only.
bool PortFailedInJob();
void ResetPortFailure();
// The port's own words on its failure; empty after a Close (a cancel).
std::string PortFailureReason();

// Reads until b arrives (0) or a read fails (99). Other bytes are dropped;
// no time limit.
int WaitForByte(std::uint8_t b);

// Waits until the calendar clock has moved on by n whole seconds, asleep in
// between; no port access.
void WaitSeconds(int n);

// The calendar clock in whole seconds.
std::time_t ReadClock();

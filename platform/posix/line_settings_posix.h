#pragma once

#include <termios.h>

#include <string>

namespace velstro::platform {

// Turns the port's settings into the device's line: 38400 bit/s, 8 data bits,
// no parity, one stop bit, raw. Every byte value passes unchanged in both
// directions; the hardware flow control bit stays as the port had it.
void MakeDeviceLine(termios& tio);

// What in settings read back from a driver differs from the device's line
// ("9600 bit/s", "parity", "echo", ...), for the user; empty when the driver
// took the line as asked.
std::string LineDifference(const termios& tio);

}  // namespace velstro::platform

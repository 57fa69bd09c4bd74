#pragma once

#include <windows.h>

#include <string>

namespace velstro::platform {

// Turns the port's settings into the device's line: 38400 bit/s, 8 data bits,
// no parity, one stop bit, DTR off and RTS on, no flow control of any kind,
// nothing dropped. The XON/XOFF limits and characters and the error and event
// characters keep what the port had.
void MakeDeviceLine(DCB& dcb);

// What in settings read back from a driver differs from the device's line
// ("9600 bit/s", "parity", "XON/XOFF flow control", ...), for the user; empty
// when the driver took the line as asked. Fields that drivers report in their
// own way and that change no byte (fBinary, fParity without a parity bit, the
// XON/XOFF limits and characters) are not compared. A driver that cannot
// read its modem lines reports DTR and RTS as it guesses them: without
// modemLinesKnown their levels are not compared, their flow control still is.
std::string LineDifference(const DCB& dcb, bool modemLinesKnown = true);

}  // namespace velstro::platform

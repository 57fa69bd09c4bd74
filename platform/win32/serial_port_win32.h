#pragma once

#include <string>

#include "platform/serial_port.h"

namespace velstro::platform {

// Opens a COM port by name ("COM1"; "COM10" and above through the device
// namespace) for the device: not shared, 38400 8N1, DTR off, RTS on, reads
// that end after about 10 ms and writes without a time limit.
OpenResult OpenWin32SerialPort(const std::string& name);

}  // namespace velstro::platform

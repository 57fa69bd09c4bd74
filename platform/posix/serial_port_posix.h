#pragma once

#include <string>

#include "platform/serial_port.h"

namespace velstro::platform {

// Opens a serial port by name (a path, or COMn through the user's alias) for
// the device: exclusive, raw 38400 8N1, no flow control in software, DTR off
// and RTS on.
OpenResult OpenPosixSerialPort(const std::string& name);

}  // namespace velstro::platform

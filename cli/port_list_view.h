#pragma once

#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace velstro::cli {

// The text of --list-ports: one line per port of the machine, then one line per
// COM1..COM8 saying which device it leads to (the user's alias, or the
// built-in port) and whether that device is there.
std::string PortListText(const std::vector<platform::SerialPortInfo>& ports);

}  // namespace velstro::cli

#pragma once

#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace velstro::cli {

// The text of --list-ports: one line per port of the machine, followed by
// indented lines for its stable name and for why this user cannot open it;
// then one line per COM1..COM8 saying which device it leads to (the user's
// live alias, or the built-in port), whether that device is there, or that
// its alias is stale and leads nowhere.
std::string PortListText(const std::vector<platform::SerialPortInfo>& ports);

// The same as JSON lines: one object per port ("type": "port"), then one per
// COM name ("type": "com").
std::string PortListJson(const std::vector<platform::SerialPortInfo>& ports);

}  // namespace velstro::cli

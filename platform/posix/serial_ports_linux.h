#pragma once

#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace velstro::platform {

// ListSerialPorts on Linux, over a sysfs and a /dev at the given roots, so
// that a test can hand in a tree of its own. The ports the kernel backs with
// hardware: USB and ACM adapters, built-in and board UARTs. Virtual terminals,
// pseudo-terminals and the placeholder 8250 ports that have no UART behind
// them are left out, and so is a port without a node under devRoot. Each
// port's stable name is the link under devRoot/serial/by-id that leads to it.
// Whether the user can open a port is judged by the node's owner, group and
// mode against this process's groups, and by the locks the system lists for
// it.
std::vector<SerialPortInfo> ListSerialPortsUnder(const std::string& sysfsRoot,
                                                 const std::string& devRoot);

}  // namespace velstro::platform

#pragma once

#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace velstro::platform {

// What names a serial adapter whichever port it is plugged into: the name
// udev keeps for it (/dev/serial/by-id/...) and its USB serial number. Each
// is empty where the system tells none (a built-in UART, a pseudo-terminal,
// an adapter without a serial number).
struct AdapterIdentity {
    std::string stableName;
    std::string usbSerial;
};

// The identity of the port a job names (a path, a link to it, a COM name),
// told without opening it: the machine's port that is the same device.
AdapterIdentity IdentifyAdapter(const std::string& port);

// The same over a given list of the machine's ports, for tests.
AdapterIdentity IdentifyAdapter(const std::string& port, const std::vector<SerialPortInfo>& ports);

}  // namespace velstro::platform

#pragma once

#include <string>

#include "platform/serial_port.h"

namespace velstro::platform {

// One line that tells a person why a port could not be opened and what to do,
// for after "Port Open Error": no such port, held by another program, no
// permission (with the group to join), not a serial port. Empty when the open
// succeeded.
std::string DescribeOpenFailure(const OpenResult& result);

// What a kSettingsRefused detail says after the port's name, on every system:
// "the driver did not accept 38400 bit/s 8N1 (it kept 9600 bit/s)", with
// `why` in the brackets.
std::string LineRefusal(const std::string& why);

}  // namespace velstro::platform

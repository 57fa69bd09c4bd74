#pragma once

#include <string>

#include "platform/serial_port.h"

namespace velstro::platform {

// One line that tells a person why a port could not be opened and what to do,
// for after "Port Open Error": no such port, held by another program, no
// permission (with the group to join), not a serial port. Empty when the open
// succeeded.
std::string DescribeOpenFailure(const OpenResult& result);

}  // namespace velstro::platform

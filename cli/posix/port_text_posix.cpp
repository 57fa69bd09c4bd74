/*
 * Fills the POSIX help for --port and --list-ports.
 */
#include "cli/port_text.h"

namespace velstro::cli {

// With no alias, COM3 leads to /dev/ttyS2: n counts from 1, ttyS from 0.
std::string PortOptionHelp() {
    return "serial port: a device path such as /dev/ttyUSB0, or COMn in any case (the user's "
           "alias for COMn if there is one, else /dev/ttyS<n-1>)";
}

std::string ListPortsHelp() {
    return "list the serial ports this machine has, and where COM1..COM8 lead";
}

}  // namespace velstro::cli

/*
 * Supplies the Windows help wording for the port option and for the port-listing option, both as
 * fixed strings.
 */
#include <string>

#include "cli/port_text.h"

namespace velstro::cli {

std::string PortOptionHelp() {
    return "serial port: COMn, as the Device Manager lists it under \"Ports (COM & LPT)\"; com3 "
           "and COM3 are the same port";
}

std::string ListPortsHelp() {
    return "list the serial ports Windows knows, and which of COM1..COM8 are there";
}

}  // namespace velstro::cli

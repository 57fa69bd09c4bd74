#include <string>

#include "cli/port_text.h"

namespace velstro::cli {

std::string PortOptionHelp() {
    return "  -p, --port PORT  serial port: COMn, as the Device Manager lists it under\n"
           "                   \"Ports (COM & LPT)\"; com3 and COM3 are the same port\n";
}

std::string ListPortsHelp() {
    return "  --list-ports     list the serial ports Windows knows, and which of COM1..COM8\n"
           "                   are there\n";
}

}  // namespace velstro::cli

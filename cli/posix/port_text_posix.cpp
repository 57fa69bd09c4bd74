#include "cli/port_text.h"

namespace velstro::cli {

std::string PortOptionHelp() {
    return "  -p, --port PORT  serial port: a device path such as /dev/ttyUSB0, or COMn in\n"
           "                   any case (the user's alias for COMn if there is one, else\n"
           "                   /dev/ttyS<n-1>)\n";
}

std::string ListPortsHelp() {
    return "  --list-ports     list the serial ports this machine has, and where COM1..COM8\n"
           "                   lead\n";
}

}  // namespace velstro::cli

#include <windows.h>

#include <string>

#include "cli/port_text.h"
#include "platform/win32/wide_text.h"

namespace velstro::cli {

std::string PortOptionHelp() {
    return "serial port: COMn, as the Device Manager lists it under \"Ports (COM & LPT)\"; com3 "
           "and COM3 are the same port";
}

std::string ListPortsHelp() {
    return "list the serial ports Windows knows, and which of COM1..COM8 are there";
}

// "COM3  -> \Device\Serial2", the device Windows has behind the name.
std::string ComPortLine(int n) {
    const std::string name = "COM" + std::to_string(n);
    std::wstring target(1024, L'\0');
    const DWORD length = ::QueryDosDeviceW(platform::Wide(name).c_str(), target.data(),
                                           static_cast<DWORD>(target.size()));
    if (length == 0) return name + "  (not present)";
    // The first of the zero-ended names it gives.
    return name + "  -> " + platform::Narrow(target.c_str());
}

}  // namespace velstro::cli

#include <windows.h>

#include <algorithm>

#include "platform/port_names.h"
#include "platform/serial_ports.h"

namespace velstro::platform {

namespace {

// COM2 before COM10; names that are no COMn after them, by name.
bool PortOrder(const SerialPortInfo& a, const SerialPortInfo& b) {
    int na = 0;
    int nb = 0;
    bool comA = IsComName(a.name, &na);
    bool comB = IsComName(b.name, &nb);
    if (comA != comB) return comA;
    if (comA && na != nb) return na < nb;
    return a.name < b.name;
}

}  // namespace

// Windows keeps the ports its serial drivers have made in one registry key:
// each value is a driver's device (\Device\Serial0, \Device\VCP0) and its
// data the COM name. The roots are a Linux notion and go unused here.
std::vector<SerialPortInfo> ListSerialPorts(const std::string&, const std::string&) {
    std::vector<SerialPortInfo> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD i = 0;; ++i) {
        char device[256];
        DWORD deviceLength = sizeof device;
        BYTE data[256];
        DWORD dataLength = sizeof data - 1;
        DWORD type = 0;
        LONG r = ::RegEnumValueA(key, i, device, &deviceLength, nullptr, &type, data, &dataLength);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataLength] = 0;
        SerialPortInfo port;
        port.name = reinterpret_cast<const char*>(data);
        port.path = ResolvePortName(port.name);
        // \Device\Serial0 is the built-in UART's driver; others name theirs.
        std::string kernelName(device, deviceLength);
        auto slash = kernelName.rfind('\\');
        port.driver = slash == std::string::npos ? kernelName : kernelName.substr(slash + 1);
        ports.push_back(std::move(port));
    }
    ::RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), PortOrder);
    return ports;
}

std::string DescribeSerialPort(const SerialPortInfo& port) {
    std::string line = port.name;
    if (!port.driver.empty()) line += "  (" + port.driver + ")";
    return line;
}

}  // namespace velstro::platform

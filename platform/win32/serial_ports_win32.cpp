#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/port_names.h"
#include "platform/serial_ports.h"
#include "platform/win32/wide_text.h"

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

// Closes a registry key once.
struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};

}  // namespace

// Windows keeps the ports its serial drivers have made in one registry key:
// each value is a driver's device (\Device\Serial0, \Device\VCP0) and its
// data the COM name. A port appears once, by the name a person picks and
// OpenSerialPort takes ("COM12", never "\\.\COM12"), even when two drivers
// claim it.
std::vector<SerialPortInfo> ListSerialPorts() {
    std::vector<SerialPortInfo> ports;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &opened) != ERROR_SUCCESS) {
        return ports;
    }
    std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser> key(opened);
    for (DWORD i = 0;; ++i) {
        wchar_t device[256];
        DWORD deviceLength = sizeof device / sizeof device[0];
        wchar_t data[256] = {};
        DWORD dataBytes = sizeof data - sizeof data[0];  // room for the ending zero
        DWORD type = 0;
        LONG r = ::RegEnumValueW(key.get(), i, device, &deviceLength, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataBytes / sizeof data[0]] = L'\0';
        SerialPortInfo port;
        port.name = Narrow(data);
        if (port.name.empty()) continue;
        int n = 0;
        if (IsComNameAnyCase(port.name, &n)) {
            // Windows reads "com3" as COM3; the list shows one spelling.
            port.name = "COM" + std::to_string(n);
            port.path = port.name;
        } else {
            // A driver's own name (CNCA0) exists only in the device namespace.
            port.path = "\\\\.\\" + port.name;
        }
        // \Device\Serial0 is the built-in UART's driver; others name theirs.
        std::string kernelName = Narrow(std::wstring_view(device, deviceLength));
        auto slash = kernelName.rfind('\\');
        port.driver = slash == std::string::npos ? kernelName : kernelName.substr(slash + 1);
        ports.push_back(std::move(port));
    }
    std::stable_sort(ports.begin(), ports.end(), PortOrder);
    // The first driver's entry stands for a name that two drivers claim.
    ports.erase(std::unique(ports.begin(), ports.end(),
                            [](const SerialPortInfo& a, const SerialPortInfo& b) {
                                return a.name == b.name;
                            }),
                ports.end());
    return ports;
}

std::string DescribeSerialPort(const SerialPortInfo& port) {
    std::string line = port.name;
    if (!port.driver.empty()) line += "  (" + port.driver + ")";
    return line;
}

}  // namespace velstro::platform

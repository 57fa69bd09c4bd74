#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/port_names.h"
#include "platform/serial_ports.h"
#include "platform/win32/dos_devices_win32.h"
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

// Windows compares device names without case.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// "Serial0" of "\Device\Serial0".
std::string LastPart(const std::string& path) {
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The drivers' own names for the ports they have made, by port name in
// capitals: Windows keeps them in one registry key, each value a driver's
// device (\Device\Serial0, \Device\VCP0) and its data the port's name. The
// first driver's name stands for a port that two drivers claim.
std::map<std::string, std::string> DriverNames() {
    std::map<std::string, std::string> drivers;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &opened) != ERROR_SUCCESS) {
        return drivers;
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
        const std::string name = Upper(Narrow(data));
        if (!name.empty())
            drivers.emplace(name, LastPart(Narrow(std::wstring_view(device, deviceLength))));
    }
    return drivers;
}

}  // namespace

// A port is what CreateFile finds by its name: an entry in the system's list
// of DOS devices that is a COM name, or a name a serial driver has given its
// port (com0com's CNCA0). The registry's key of serial ports only names the
// drivers: a port it lists that is no DOS device cannot be opened, and a
// port that is only a DOS device (one that a program has defined, Wine's
// ports) can. A port appears once, by the name a person picks and
// OpenSerialPort takes ("COM12", never "\\.\COM12").
std::vector<SerialPortInfo> ListSerialPorts() {
    const std::map<std::string, std::string> drivers = DriverNames();
    std::vector<SerialPortInfo> ports;
    for (const std::string& device : DosDeviceNames()) {
        SerialPortInfo port;
        int n = 0;
        if (IsComNameAnyCase(device, &n)) {
            // Windows reads "com3" as COM3; the list shows one spelling.
            port.name = "COM" + std::to_string(n);
            port.path = port.name;
        } else if (drivers.count(Upper(device)) != 0) {
            // A driver's own name exists only in the device namespace.
            port.name = device;
            port.path = "\\\\.\\" + device;
        } else {
            continue;
        }
        // \Device\Serial0 is the built-in UART's driver; others name theirs.
        auto driver = drivers.find(Upper(port.name));
        port.driver = driver != drivers.end() ? driver->second : LastPart(DosDeviceTarget(device));
        ports.push_back(std::move(port));
    }
    std::stable_sort(ports.begin(), ports.end(), PortOrder);
    // One entry for a port whose name the list holds in two cases.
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

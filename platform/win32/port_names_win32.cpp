#include <windows.h>

#include <set>
#include <string>

#include "platform/port_names.h"
#include "platform/win32/dos_devices_win32.h"

namespace velstro::platform {

// A COM name in any case comes out as COMn. Only COM1 to COM9 are reserved
// DOS names that CreateFile finds as they stand; COM10 and above exist only
// in the device namespace.
std::string ResolvePortName(const std::string& name, std::string*) {
    int n = 0;
    if (!IsComNameAnyCase(name, &n)) return name;
    const std::string com = "COM" + std::to_string(n);
    return n >= 10 ? "\\\\.\\" + com : com;
}

// Windows names a port itself: "com9", "COM9" and "\\.\COM9" are one port.
// Other names are compared as Windows compares names, without case. No
// program's terminal is a serial port here.
PortLook LookAtPort(const std::string& name) {
    PortLook look;
    look.path = ResolvePortName(name);
    std::string key = look.path;
    if (key.rfind("\\\\.\\", 0) == 0) key.erase(0, 4);
    int n = 0;
    if (IsComNameAnyCase(key, &n)) {
        look.identity = "COM" + std::to_string(n);
        return look;
    }
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/') c = '\\';
    }
    look.identity = key;
    return look;
}

// Windows keeps no aliases of ours: each COM name is the system's own, an
// entry in its list of DOS devices ("COM3" -> "\Device\Serial2") while a
// driver or a program has made that port. The list that ListSerialPorts
// reads, so that both say the same of each name.
std::vector<ComNameInfo> ListComNames(int count) {
    std::set<int> present;
    for (const std::string& device : DosDeviceNames()) {
        int n = 0;
        if (IsComNameAnyCase(device, &n)) present.insert(n);
    }
    std::vector<ComNameInfo> names;
    for (int n = 1; n <= count; ++n) {
        ComNameInfo info;
        info.name = "COM" + std::to_string(n);
        info.path = ResolvePortName(info.name);
        info.present = present.count(n) != 0;
        if (info.present) info.target = DosDeviceTarget(info.name);
        names.push_back(std::move(info));
    }
    return names;
}

}  // namespace velstro::platform

#include <windows.h>

#include <string>

#include "platform/port_names.h"
#include "platform/win32/wide_text.h"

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

// Windows keeps no aliases of ours: each COM name is the system's own, a link
// in its device namespace ("COM3" -> "\Device\Serial2") while a driver has
// made that port.
std::vector<ComNameInfo> ListComNames(int count) {
    std::vector<ComNameInfo> names;
    for (int n = 1; n <= count; ++n) {
        ComNameInfo info;
        info.name = "COM" + std::to_string(n);
        info.path = ResolvePortName(info.name);
        std::wstring target(1024, L'\0');
        const DWORD length = ::QueryDosDeviceW(Wide(info.name).c_str(), target.data(),
                                               static_cast<DWORD>(target.size()));
        info.present = length != 0;
        // The first of the zero-ended names it gives.
        if (info.present) info.target = Narrow(target.c_str());
        names.push_back(std::move(info));
    }
    return names;
}

}  // namespace velstro::platform

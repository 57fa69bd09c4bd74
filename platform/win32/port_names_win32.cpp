#include <string>

#include "platform/port_names.h"

namespace velstro::platform {

// Windows names its ports itself: there is no alias folder.
std::string PortAliasDirectory(bool) {
    return {};
}

bool IsComName(const std::string& name, int* number) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name[3] == '0') return false;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        char c = name[i];
        if (c < '0' || c > '9' || n > 99999) return false;
        n = n * 10 + (c - '0');
    }
    if (number != nullptr) *number = n;
    return true;
}

// Only COM1 to COM9 are reserved DOS names that CreateFileA finds as they
// stand; COM10 and above exist only in the device namespace.
std::string ResolvePortName(const std::string& name) {
    int n = 0;
    if (IsComName(name, &n) && n >= 10) return "\\\\.\\" + name;
    return name;
}

}  // namespace velstro::platform

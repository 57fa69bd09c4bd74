#include <string>

#include "platform/port_names.h"

namespace velstro::platform {

// Windows names its ports itself: there is no alias folder.
std::string PortAliasDirectory(bool) {
    return {};
}

std::string ComAliasOwnerFile(const std::string& aliasPath) {
    return aliasPath + ".lock";
}

ComAlias FindComAlias(const std::string&) {
    return {};
}

// Only COM1 to COM9 are reserved DOS names that CreateFileA finds as they
// stand; COM10 and above exist only in the device namespace.
std::string ResolvePortName(const std::string& name, std::string*) {
    int n = 0;
    if (IsComName(name, &n) && n >= 10) return "\\\\.\\" + name;
    return name;
}

}  // namespace velstro::platform

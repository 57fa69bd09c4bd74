#include <string>

#include "platform/port_names.h"
#include "platform/win32/com_names.h"

namespace velstro::platform {

std::string ComAliasOwnerFile(const std::string& aliasPath) {
    return aliasPath + ".lock";
}

ComAlias FindComAlias(const std::string&) {
    return {};
}

// A COM name in any case comes out as COMn. Only COM1 to COM9 are reserved
// DOS names that CreateFile finds as they stand; COM10 and above exist only
// in the device namespace.
std::string ResolvePortName(const std::string& name, std::string*) {
    int n = 0;
    if (!IsComNameAnyCase(name, &n)) return name;
    const std::string com = "COM" + std::to_string(n);
    return n >= 10 ? "\\\\.\\" + com : com;
}

}  // namespace velstro::platform

#include <windows.h>

#include <string>

#include "platform/host_name.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

std::string HostName() {
    DWORD length = 0;
    // The first call tells the length, its end included.
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &length);
    if (length == 0) return {};
    std::wstring name(length, L'\0');
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name.data(), &length)) return {};
    name.resize(length);
    return Narrow(name);
}

}  // namespace velstro::platform

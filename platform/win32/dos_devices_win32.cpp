#include "platform/win32/dos_devices_win32.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace velstro::platform {

namespace {

// The list grows with every volume and device interface: far beyond this is
// no list of ports.
constexpr std::size_t kMostChars = std::size_t{1} << 24;

}  // namespace

std::vector<std::string> DosDeviceNames() {
    std::vector<std::string> names;
    std::wstring list(std::size_t{1} << 16, L'\0');
    DWORD length = 0;
    for (;;) {
        length = ::QueryDosDeviceW(nullptr, list.data(), static_cast<DWORD>(list.size()));
        if (length != 0 || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
            list.size() >= kMostChars) {
            break;
        }
        list.assign(list.size() * 2, L'\0');
    }
    // Zero-ended names, one more zero at the end.
    for (std::size_t at = 0; at < length && list[at] != L'\0';) {
        const std::size_t end = list.find(L'\0', at);
        names.push_back(Narrow(std::wstring_view(list).substr(at, end - at)));
        at = end + 1;
    }
    return names;
}

std::string DosDeviceTarget(const std::string& name) {
    std::wstring target(1024, L'\0');
    const DWORD length =
        ::QueryDosDeviceW(Wide(name).c_str(), target.data(), static_cast<DWORD>(target.size()));
    if (length == 0) return {};
    return Narrow(target.c_str());
}

}  // namespace velstro::platform

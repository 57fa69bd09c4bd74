#include "cli/port_list_view.h"

#include <filesystem>
#include <system_error>

#include "cli/json_text.h"
#include "platform/port_names.h"

namespace velstro::cli {

namespace {

constexpr int kListedComPorts = 8;

// Where one COM name leads, as both views show it.
struct ComMapping {
    std::string name;
    platform::ComAlias alias;
    std::string path;  // what a job opens; empty for a stale alias
    bool present = false;
};

ComMapping MapCom(int n) {
    ComMapping m;
    m.name = "COM" + std::to_string(n);
    m.alias = platform::FindComAlias(m.name);
    // A stale alias is never followed, so never shown as if it led somewhere.
    if (m.alias.state == platform::ComAlias::State::kStale) return m;
    m.path = platform::ResolvePortName(m.name);
    std::error_code ec;
    m.present = std::filesystem::exists(std::filesystem::path(m.path), ec);
    return m;
}

// "COM3  -> /run/user/1000/velstro/ports/COM3 (alias of /dev/pts/4)"
std::string ComLine(const ComMapping& m) {
    const std::string& target = m.alias.target;
    if (m.alias.state == platform::ComAlias::State::kStale) {
        return m.name + "  -> nothing: stale alias " + m.alias.path +
               (target.empty() ? "" : " (was " + target + ")") + ", its program has ended";
    }
    std::string line = m.name + "  -> " + m.path;
    if (m.alias.state == platform::ComAlias::State::kLive && !target.empty())
        line += " (alias of " + target + ")";
    if (!m.present) line += " (not present)";
    return line;
}

const char* StateName(platform::ComAlias::State state) {
    switch (state) {
        case platform::ComAlias::State::kLive:
            return "alias";
        case platform::ComAlias::State::kStale:
            return "stale";
        case platform::ComAlias::State::kNone:
            break;
    }
    return "built-in";
}

}  // namespace

std::string PortListText(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    if (ports.empty()) text += "No serial ports found.\n";
    for (const auto& port : ports) {
        text += platform::DescribeSerialPort(port) + "\n";
        if (!port.stableName.empty()) text += "    stable name " + port.stableName + "\n";
        if (!port.openable) text += "    cannot be opened: " + port.whyNotOpenable + "\n";
    }
    for (int n = 1; n <= kListedComPorts; ++n) text += ComLine(MapCom(n)) + "\n";
    return text;
}

std::string PortListJson(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    for (const auto& port : ports) {
        text += JsonObject()
                    .Add("type", "port")
                    .Add("path", port.path)
                    .Add("name", port.name)
                    .Add("driver", port.driver)
                    .Add("subsystem", port.subsystem)
                    .Add("usb_vid", port.usbVendorId)
                    .Add("usb_pid", port.usbProductId)
                    .Add("manufacturer", port.manufacturer)
                    .Add("product", port.product)
                    .Add("serial", port.serialNumber)
                    .Add("by_id", port.stableName)
                    .Add("openable", port.openable)
                    .Add("why", port.whyNotOpenable)
                    .Text() +
                "\n";
    }
    for (int n = 1; n <= kListedComPorts; ++n) {
        const ComMapping m = MapCom(n);
        text += JsonObject()
                    .Add("type", "com")
                    .Add("name", m.name)
                    .Add("state", StateName(m.alias.state))
                    .Add("path", m.path)
                    .Add("alias", m.alias.path)
                    .Add("alias_of", m.alias.target)
                    .Add("present", m.present)
                    .Text() +
                "\n";
    }
    return text;
}

}  // namespace velstro::cli

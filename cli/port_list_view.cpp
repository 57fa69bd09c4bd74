/*
 * Renders the detected serial ports and the platform's COM names in two forms: text for a person,
 * and one JSON object per line for a script. Both forms list each port first, then each entry from
 * platform::ListComNames for kListedComPorts. This keeps the two outputs covering the same items.
 */
#include "cli/port_list_view.h"

#include "cli/com_mapping.h"
#include "cli/json_text.h"

namespace velstro::cli {

namespace {

constexpr int kListedComPorts = 8;

}  // namespace

std::string PortListText(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    // With no ports found, the text still goes on to the COM lines.
    if (ports.empty()) text += "No serial ports found.\n";
    for (const auto& port : ports) {
        text += platform::DescribeSerialPort(port) + "\n";
        // Optional detail lines are indented under their port and appear only when they have
        // something to say.
        if (!port.stableName.empty()) text += "    stable name " + port.stableName + "\n";
        if (!port.openable) text += "    cannot be opened: " + port.whyNotOpenable + "\n";
    }
    for (const auto& com : platform::ListComNames(kListedComPorts)) text += ComLine(com) + "\n";
    return text;
}

std::string PortListJson(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    for (const auto& port : ports) {
        // Every member is written even when empty, so each port object has the same keys. The
        // "type" member tells port lines from COM lines.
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
    for (const auto& com : platform::ListComNames(kListedComPorts)) {
        // The COM object's "state" is the name given for com.source, and "alias_of" carries
        // com.target.
        text += JsonObject()
                    .Add("type", "com")
                    .Add("name", com.name)
                    .Add("state", SourceName(com.source))
                    .Add("path", com.path)
                    .Add("alias", com.alias)
                    .Add("alias_of", com.target)
                    .Add("present", com.present)
                    .Text() +
                "\n";
    }
    return text;
}

}  // namespace velstro::cli

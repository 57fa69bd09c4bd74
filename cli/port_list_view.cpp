#include "cli/port_list_view.h"

#include "cli/port_text.h"

namespace velstro::cli {

namespace {

constexpr int kListedComPorts = 8;

}  // namespace

std::string PortListText(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    if (ports.empty()) text += "No serial ports found.\n";
    for (const auto& port : ports) text += platform::DescribeSerialPort(port) + "\n";
    for (int n = 1; n <= kListedComPorts; ++n) text += ComPortLine(n) + "\n";
    return text;
}

}  // namespace velstro::cli

#include "cli/port_list_view.h"

#include <filesystem>
#include <system_error>

#include "platform/port_names.h"

namespace velstro::cli {

namespace {

constexpr int kListedComPorts = 8;

// "COM3  -> /run/user/1000/velstro/ports/COM3 (alias of /dev/pts/4)"
std::string ComLine(int n) {
    namespace fs = std::filesystem;
    std::string name = "COM" + std::to_string(n);
    std::string path = platform::ResolvePortName(name);
    std::string line = name + "  -> " + path;
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) {
        fs::path target = fs::read_symlink(path, ec);
        line += " (alias of " + target.string() + ")";
    }
    if (!fs::exists(fs::path(path), ec)) line += " (not present)";
    return line;
}

}  // namespace

std::string PortListText(const std::vector<platform::SerialPortInfo>& ports) {
    std::string text;
    if (ports.empty()) text += "No serial ports found.\n";
    for (const auto& port : ports) text += platform::DescribeSerialPort(port) + "\n";
    for (int n = 1; n <= kListedComPorts; ++n) text += ComLine(n) + "\n";
    return text;
}

}  // namespace velstro::cli

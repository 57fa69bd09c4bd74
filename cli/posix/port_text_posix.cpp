#include <filesystem>
#include <system_error>

#include "cli/port_text.h"
#include "platform/port_names.h"

namespace velstro::cli {

std::string PortOptionHelp() {
    return "  --port PORT      serial port: a device path such as /dev/ttyUSB0, or COMn\n"
           "                   (the user's alias for COMn if there is one, else /dev/ttyS<n-1>)\n";
}

std::string ListPortsHelp() {
    return "  --list-ports     list the serial ports this machine has, and where COM1..COM8\n"
           "                   lead\n";
}

// "COM3  -> /run/user/1000/velstro/ports/COM3 (alias of /dev/pts/4)"
std::string ComPortLine(int n) {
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

}  // namespace velstro::cli

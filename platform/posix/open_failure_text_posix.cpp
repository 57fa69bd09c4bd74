#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/open_failure_text.h"

namespace velstro::platform {

namespace {

// The group that may use the device: dialout on Debian and Ubuntu, uucp on
// Arch; whatever owns the node says it best.
std::string DeviceGroup(const std::string& path) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && st.st_gid != 0) {
        if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
    }
    return "dialout";
}

}  // namespace

std::string DescribeOpenFailure(const OpenResult& result) {
    const std::string& path = result.path;
    switch (result.failure) {
        case OpenFailure::kNone:
            return {};
        case OpenFailure::kNoSuchPort:
            if (path.empty()) return "No port was chosen.";
            return "No such port: " + path + ". Is the adapter plugged in?";
        case OpenFailure::kBusy:
            return "The port " + path +
                   " is held by another program (a terminal program, ModemManager, another "
                   "upload?). Close it and try again.";
        case OpenFailure::kPermission: {
            std::string group = DeviceGroup(path);
            return "Permission denied on " + path + ": join the group " + group +
                   " (sudo usermod -aG " + group + " $USER), then log in again.";
        }
        case OpenFailure::kNotASerialPort:
            return path + " is not a serial port.";
        case OpenFailure::kOwnTerminal:
            return path + " is this program's own terminal, not a device";
        // The detail names the port and what the driver kept instead.
        case OpenFailure::kSettingsRefused:
            return result.detail + ".";
        case OpenFailure::kOther:
            break;
    }
    return "The port cannot be opened: " + result.detail + ".";
}

}  // namespace velstro::platform

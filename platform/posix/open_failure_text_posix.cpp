#include "platform/open_failure_text.h"
#include "platform/posix/node_access.h"

namespace velstro::platform {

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
            // The group hint only where the group can open the node: a
            // root:root 0600 node is root's alone, whoever joins what.
            const NodeAccess access = CheckNodeAccess(path);
            if (access.allowed) {
                return "Permission denied on " + path +
                       ": the system refuses this user although the node's mode allows it" +
                       (access.owners.empty() ? "" : " (" + access.owners + ")") +
                       "; an access control list or a security policy may stand in the way.";
            }
            return "Permission denied on " + path + ": " + DescribeDenied(access) + ".";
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

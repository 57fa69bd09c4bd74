/*
 * Turns an OpenResult into one sentence for the user, with wording chosen by its failure kind and
 * filled in with the resolved path and the system's or driver's detail. kNone gives an empty
 * string, and kOther falls through to a generic sentence after the switch.
 */
#include "platform/open_failure_text.h"

namespace velstro::platform {

std::string DescribeOpenFailure(const OpenResult& result) {
    const std::string& path = result.path;
    switch (result.failure) {
        case OpenFailure::kNone:
            return {};
        case OpenFailure::kNoSuchPort:
            // An empty path means OpenSerialPort was given no name, so there is no port to name.
            if (path.empty()) return "No port was chosen.";
            return "No such port: " + path +
                   ". Is the adapter plugged in? The Device Manager lists the COM ports under "
                   "\"Ports (COM & LPT)\".";
        // Windows answers "access denied" for a port that another program holds.
        case OpenFailure::kBusy:
            return "The port " + path +
                   " is held by another program (a terminal program, another upload?). Close it "
                   "and try again.";
        case OpenFailure::kPermission:
            return "Permission denied on " + path + ": " + result.detail + ".";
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
    // Reached by kOther. The detail, such as "CreateEvent: " with the system's text, follows the
    // generic opening.
    return "The port cannot be opened: " + result.detail + ".";
}

}  // namespace velstro::platform

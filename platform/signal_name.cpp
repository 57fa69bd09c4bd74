#include "platform/end_signals.h"

namespace velstro::platform {

// The numbers are POSIX's; Windows reports its console events under them.
const char* SignalName(int signal) {
    switch (signal) {
        case 1:
            return "SIGHUP";
        case 2:
            return "SIGINT";
        case 3:
            return "SIGQUIT";
        case 15:
            return "SIGTERM";
        default:
            return "signal";
    }
}

}  // namespace velstro::platform

#include <cstdio>
#include <cstdlib>

#include "platform/serial_port.h"
#include "platform/services.h"

namespace velstro::platform {

Services RealServices() {
    Services s;
    s.openPort = OpenSerialPort;
    s.clock = [] { return std::time(nullptr); };
    // Without a window the message is a line of its own on standard error,
    // counted as dismissed at once.
    s.showMessage = [](const std::string& text, MessageKind) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    };
    // From the worker: other threads still run, so no static destructors.
    s.endProgram = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return s;
}

}  // namespace velstro::platform

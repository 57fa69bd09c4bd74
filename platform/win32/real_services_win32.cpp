#include <cstdio>
#include <cstdlib>

#include "platform/services.h"
#include "platform/win32/serial_port_win32.h"

namespace velstro::platform {

Services RealServices() {
    Services s;
    s.openPort = OpenWin32SerialPort;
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

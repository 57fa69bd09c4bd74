#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/console_text.h"
#include "platform/serial_port.h"
#include "platform/services.h"

namespace velstro::platform {

namespace {

// time() turns over at the system clock's whole seconds: sleep to just past
// the next one. Wakes a little late rather than early, so the caller's next
// reading has moved on.
void SleepToNextSecond() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto intoSecond = now - duration_cast<seconds>(now);
    std::this_thread::sleep_for(seconds(1) - intoSecond + milliseconds(2));
}

}  // namespace

Services RealServices() {
    Services s;
    s.openPort = OpenSerialPort;
    s.clock = [] { return std::time(nullptr); };
    s.sleepToNextSecond = SleepToNextSecond;
    // Without a window the message is a line of its own on standard error,
    // counted as dismissed at once.
    s.showMessage = [](const std::string& text, MessageKind) {
        WriteText(stderr, text + "\n");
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

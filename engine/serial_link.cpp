#include "engine/serial_link.h"

#include <ctime>
#include <utility>

#include "engine/messages.h"
#include "engine/upload_job.h"
#include "platform/services.h"

using velstro::platform::CurrentServices;
using velstro::platform::MessageKind;
using velstro::platform::ReadOutcome;

bool OpenPort() {
    const auto& services = CurrentServices();
    velstro::platform::OpenResult opened = services.openPort(g_portName);
    if (!opened.port) {
        services.showMessage(velstro::engine::text::kPortOpenError, MessageKind::kWarning);
        g_phase.store(kPhasePortError, std::memory_order_relaxed);
        services.endProgram(1);
        return false;
    }
    // The previous job's port object goes here: its worker has ended and its
    // Abort has returned, so nobody uses it any more.
    g_hComm = std::move(opened.port);
    g_portOpen.store(1);  // after the handle: ClosePort reads it only after taking the flag
    return true;
}

void ClosePort() {
    if (g_portOpen.exchange(0) == 1) g_hComm->Close();
}

ReadOutcome ReadPortByte(std::uint8_t& byte) {
    return g_hComm ? g_hComm->ReadByte(byte) : ReadOutcome::kFailure;
}

bool WritePort(const std::uint8_t* data, std::size_t count) {
    return g_hComm && g_hComm->Write(data, count);
}

int WaitForByte(std::uint8_t b) {
    for (;;) {
        std::uint8_t readed = 0;
        switch (ReadPortByte(readed)) {
            case ReadOutcome::kFailure:
                return kPhaseFailed;
            case ReadOutcome::kNoByte:
                break;
            case ReadOutcome::kByte:
                if (readed == b) return kPhaseOk;
                break;
        }
    }
}

std::time_t ReadClock() {
    return CurrentServices().clock();
}

void WaitSeconds(int n) {
    std::time_t start_time = ReadClock();
    std::time_t stop_time = ReadClock();
    while (std::difftime(stop_time, start_time) < n) stop_time = ReadClock();
}

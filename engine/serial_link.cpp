#include "engine/serial_link.h"

#include <ctime>
#include <string>
#include <utility>

#include "engine/job_events.h"
#include "engine/messages.h"
#include "engine/upload_job.h"
#include "platform/open_failure_text.h"
#include "platform/services.h"

using velstro::platform::CurrentServices;
using velstro::platform::MessageKind;
using velstro::platform::ReadOutcome;

bool OpenPort() {
    const auto& services = CurrentServices();
    velstro::platform::OpenResult opened = services.openPort(g_portName);
    if (!opened.port) {
        // The reason goes with the message: a program started from a menu
        // has no standard error to print it on.
        std::string text = velstro::engine::text::kPortOpenError;
        const std::string reason = velstro::platform::DescribeOpenFailure(opened);
        if (!reason.empty()) text += "\n" + reason;
        ShowJobMessage(text, MessageKind::kWarning);
        SetPhase(kPhasePortError);
        services.endProgram(1);
        return false;
    }
    // The previous job's port object goes here: its worker has ended and its
    // Abort has returned, so nobody uses it any more.
    g_hComm = std::move(opened.port);
    g_portOpen.store(1);  // after the handle: ClosePort reads it only after taking the flag
    if (services.observer) services.observer->OnPortOpened(opened.path, opened.settings);
    return true;
}

void ClosePort() {
    if (g_portOpen.exchange(0) == 1) g_hComm->Close();
}

namespace {

// Worker only: the job's port failed under a read or a write.
bool g_portFailed = false;

}  // namespace

ReadOutcome ReadPortByte(std::uint8_t& byte) {
    ReadOutcome got = g_hComm ? g_hComm->ReadByte(byte) : ReadOutcome::kFailure;
    if (got == ReadOutcome::kFailure) {
        g_portFailed = true;
    } else if (got == ReadOutcome::kByte) {
        if (const auto& observer = CurrentServices().observer) observer->OnRead(byte);
    }
    return got;
}

bool WritePort(const std::uint8_t* data, std::size_t count) {
    if (!g_hComm || !g_hComm->Write(data, count)) {
        g_portFailed = true;
        return false;
    }
    if (const auto& observer = CurrentServices().observer) observer->OnWritten(data, count);
    return true;
}

bool PortFailedInJob() {
    return g_portFailed;
}

void ResetPortFailure() {
    g_portFailed = false;
}

std::string PortFailureReason() {
    return g_hComm ? g_hComm->FailureReason() : std::string();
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
    const auto& sleepToNextSecond = CurrentServices().sleepToNextSecond;
    std::time_t start_time = ReadClock();
    std::time_t stop_time = ReadClock();
    while (std::difftime(stop_time, start_time) < n) {
        if (sleepToNextSecond) sleepToNextSecond();
        stop_time = ReadClock();
    }
}

/*
 * Runs the first two upload phases over the serial link. SyncBitRate sends 0x00 until the device
 * echoes 0x00, then sends 0x55. SendLoader must follow it: it waits for 0xAA, sends the loader's
 * length as two echoed bytes, then each loader byte echoed, and waits for a closing 0xAA. Phase
 * and progress changes go through the job events.
 */
#include "engine/boot_loader.h"

#include <cstdint>
#include <vector>

#include "engine/job_events.h"
#include "engine/job_files.h"
#include "engine/messages.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"

using velstro::platform::MessageKind;
using velstro::platform::ReadOutcome;
namespace text = velstro::engine::text;

namespace {

void ShowError(const char* message) {
    ShowJobMessage(message, MessageKind::kWarning);
}

bool WriteByte(std::uint8_t b) {
    return WritePort(&b, 1);
}

// Sends one byte and waits for its echo; the echo's failure is reported.
int SendEchoed(std::uint8_t b) {
    if (!WriteByte(b)) return kPhaseFailed;
    if (WaitForByte(b) == kPhaseFailed) {
        ShowError(text::kUploadIncomplete);
        return kPhaseFailed;
    }
    return kPhaseOk;
}

}  // namespace

int SyncBitRate() {
    SetPhase(kPhaseSynchronising);
    // There is no limit on tries: only a 0x00 reply or a port failure ends the loop, and any other
    // byte is ignored.
    for (;;) {
        if (!WriteByte(0x00)) return kPhaseFailed;
        std::uint8_t readed = 0;
        ReadOutcome got = ReadPortByte(readed);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kByte && readed == 0x00) break;
    }
    SetPhase(kPhaseSynchronised);
    // A failed port shows in SendLoader's first read instead.
    (void)WriteByte(0x55);
    return kPhaseOk;
}

int SendLoader() {
    if (WaitForByte(0xAA) == kPhaseFailed) return kPhaseFailed;

    // Read and checked before the port was opened.
    const std::vector<std::uint8_t>& loader = JobLoader();
    const auto length = static_cast<long long>(loader.size());
    // The 32767 limit keeps the high length byte at 0x7F or below.
    if (length <= 0 || length > kLoaderMaxLength) {
        ShowError(length <= 0 ? text::kLoaderEmpty : text::kLoaderSizeOver);
        return kPhaseFailed;
    }

    // High byte first: a 1000-byte loader sends 0x03 and then 0xE8, each awaited as an echo.
    if (SendEchoed(static_cast<std::uint8_t>((length >> 8) & 0xFF)) == kPhaseFailed) {
        return kPhaseFailed;
    }
    if (SendEchoed(static_cast<std::uint8_t>(length & 0xFF)) == kPhaseFailed) return kPhaseFailed;

    SetPhase(kPhaseSendingLoader);
    // Length is above 0 here, so the division is defined. Being integer division, the steps add up
    // to at most kProgressFull, and the remainder is never added.
    const auto step = static_cast<std::int32_t>(kProgressFull / length);
    SetProgress(0);
    for (std::uint8_t b : loader) {
        AddProgress(step);
        if (SendEchoed(b) == kPhaseFailed) return kPhaseFailed;
    }

    if (WaitForByte(0xAA) == kPhaseFailed) {
        ShowError(text::kUploadIncomplete);
        return kPhaseFailed;
    }
    SetPhase(kPhaseLoaderSent);
    return kPhaseOk;
}

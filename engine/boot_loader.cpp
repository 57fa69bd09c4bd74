#include "engine/boot_loader.h"

#include <cstdint>

#include "engine/messages.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"
#include "platform/file_access.h"
#include "platform/services.h"

using velstro::platform::MessageKind;
using velstro::platform::ReadOutcome;
namespace text = velstro::engine::text;

namespace {

void ShowError(const char* message) {
    velstro::platform::CurrentServices().showMessage(message, MessageKind::kWarning);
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
    g_phase.store(kPhaseSynchronising, std::memory_order_relaxed);
    for (;;) {
        if (!WriteByte(0x00)) return kPhaseFailed;
        std::uint8_t readed = 0;
        ReadOutcome got = ReadPortByte(readed);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kByte && readed == 0x00) break;
    }
    g_phase.store(kPhaseSynchronised, std::memory_order_relaxed);
    // A failed port shows in SendLoader's first read instead.
    (void)WriteByte(0x55);
    return kPhaseOk;
}

int SendLoader() {
    if (WaitForByte(0xAA) == kPhaseFailed) return kPhaseFailed;

    int fd = OpenJobFile(PickName(g_loaderAltName, g_loaderName));
    if (fd < 0) {
        ShowError(text::kLoaderOpenError);
        return kPhaseFailed;
    }
    long long length = velstro::platform::FileLength(fd);
    if (length > kLoaderMaxLength) {
        CloseJobFile(fd);
        ShowError(text::kLoaderSizeOver);
        return kPhaseFailed;
    }
    if (length <= 0) {
        // Length 0 would make the boot program start an empty loader, and
        // leaves no step to count progress by: refuse it before it goes out.
        CloseJobFile(fd);
        ShowError(text::kLoaderEmpty);
        return kPhaseFailed;
    }

    if (SendEchoed(static_cast<std::uint8_t>((length >> 8) & 0xFF)) == kPhaseFailed) {
        return kPhaseFailed;
    }
    if (SendEchoed(static_cast<std::uint8_t>(length & 0xFF)) == kPhaseFailed) return kPhaseFailed;

    g_phase.store(kPhaseSendingLoader, std::memory_order_relaxed);
    const auto step = static_cast<std::int32_t>(kProgressFull / length);
    g_progress.store(0, std::memory_order_relaxed);
    for (long long i = 0; i < length; ++i) {
        g_progress.store(g_progress.load(std::memory_order_relaxed) + step,
                         std::memory_order_relaxed);
        // The length was taken from the open file; a short read sends what
        // the buffer holds, as the device expects exactly length bytes.
        std::uint8_t b = 0;
        (void)velstro::platform::ReadFile(fd, &b, 1);
        if (SendEchoed(b) == kPhaseFailed) return kPhaseFailed;
    }
    CloseJobFile(fd);

    if (WaitForByte(0xAA) == kPhaseFailed) {
        ShowError(text::kUploadIncomplete);
        return kPhaseFailed;
    }
    g_phase.store(kPhaseLoaderSent, std::memory_order_relaxed);
    return kPhaseOk;
}

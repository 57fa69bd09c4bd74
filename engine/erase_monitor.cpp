#include "engine/erase_monitor.h"

#include <cstdint>
#include <ctime>

#include "engine/messages.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"
#include "platform/services.h"

using velstro::platform::ReadOutcome;

int WaitErase() {
    g_phase.store(kPhaseErasing, std::memory_order_relaxed);
    std::time_t start_time = ReadClock();
    g_progress.store(0, std::memory_order_relaxed);
    for (;;) {
        std::time_t stop_time = ReadClock();
        // Whole seconds: a difference of exactly 10 still passes.
        if (std::difftime(stop_time, start_time) > kEraseLimitSeconds) {
            velstro::platform::CurrentServices().showMessage(
                velstro::engine::text::kEraseError, velstro::platform::MessageKind::kWarning);
            return kPhaseFailed;
        }
        std::uint8_t readed = 0;
        ReadOutcome got = ReadPortByte(readed);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kNoByte || readed < '0' || readed > ';') continue;
        g_progress.store(g_progress.load(std::memory_order_relaxed) + kEraseStep,
                         std::memory_order_relaxed);
        if (readed == ';') break;
    }
    WaitSeconds(1);
    return kPhaseOk;
}

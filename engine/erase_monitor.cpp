/*
 * Follows the loader's erase report. WaitErase adds kEraseStep for each report byte from '0' to
 * ';' and returns once ';' arrives. It fails with a warning when more than kEraseLimitSeconds pass
 * first.
 */
#include "engine/erase_monitor.h"

#include <cstdint>
#include <ctime>

#include "engine/job_events.h"
#include "engine/messages.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"

using velstro::platform::ReadOutcome;

int WaitErase() {
    SetPhase(kPhaseErasing);
    std::time_t start_time = ReadClock();
    SetProgress(0);
    for (;;) {
        std::time_t stop_time = ReadClock();
        // Whole seconds: a difference of exactly 10 still passes.
        if (std::difftime(stop_time, start_time) > kEraseLimitSeconds) {
            ShowJobMessage(velstro::engine::text::kEraseError,
                           velstro::platform::MessageKind::kWarning);
            return kPhaseFailed;
        }
        std::uint8_t readed = 0;
        ReadOutcome got = ReadPortByte(readed);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        // A missing byte or a byte outside '0'..';' brings no progress. The time limit is still
        // checked on every pass, so a silent port times out too.
        if (got == ReadOutcome::kNoByte || readed < '0' || readed > ';') continue;
        AddProgress(kEraseStep);
        if (readed == ';') break;
    }
    WaitSeconds(1);
    return kPhaseOk;
}

/*
 * Writes the result event as one JSON line, timed in seconds since start_, and flushes out_ so
 * that a reader sees it at once.
 */
#include "cli/json_report.h"

#include "cli/job_event.h"
#include "platform/console_text.h"

namespace velstro::cli {

void JsonReport::Result(int exitStatus, const std::string& outcome, const std::string& reason) {
    JobEvent e{.kind = JobEvent::Kind::kResult,
               .t = std::chrono::duration<double>(Clock::now() - start_).count()};
    e.result = JobResult{.exitStatus = exitStatus, .outcome = outcome, .reason = reason};
    platform::WriteText(out_, JsonLine(e) + "\n");
    std::fflush(out_);
}

}  // namespace velstro::cli

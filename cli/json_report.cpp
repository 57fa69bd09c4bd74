#include "cli/json_report.h"

#include "cli/job_event.h"

namespace velstro::cli {

void JsonReport::Result(int exitStatus, const std::string& outcome, const std::string& reason) {
    JobEvent e{.kind = JobEvent::Kind::kResult,
               .t = std::chrono::duration<double>(Clock::now() - start_).count()};
    e.result = JobResult{.exitStatus = exitStatus, .outcome = outcome, .reason = reason};
    std::fprintf(out_, "%s\n", JsonLine(e).c_str());
    std::fflush(out_);
}

}  // namespace velstro::cli

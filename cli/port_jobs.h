#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/json_read.h"
#include "cli/progress_meter.h"

namespace velstro::cli {

// One port's job as its JSON lines tell it.
struct PortJob {
    std::string port;
    int phase = 0;
    PhaseProgress progress;
    bool ended = false;   // its result came, or its process ended
    int exitStatus = -1;  // once ended
    std::string outcome;  // "done", "failed", "port-error", ...
    // Why it did not complete: the first error the job reported, with its
    // detail, or the result's reason.
    std::string failure;
};

// Applies one line of a job's JSON output and returns what it says to a
// person (a message or a hint, one line or more), or nothing. Lines that are
// not a JSON object are ignored; the job's output is read as it comes.
std::string ApplyJobLine(PortJob& job, const std::string& line);

// The job's process has ended with the status. A job that ended without
// telling its result is failed with what the status says.
void EndJob(PortJob& job, int exitStatus);

bool Flashed(const PortJob& job);

// "flashed", or why not: "Erase Error !!", "Port Open Error: ...".
std::string ResultText(const PortJob& job);

// "3 of 4 devices flashed; /dev/ttyUSB2: Erase Error !!"
std::string TotalLine(const std::vector<PortJob>& jobs);

// 0 when every job completed, else the highest exit status among them: a
// signal over a failed upload over a usage error over a port that could not
// be opened.
int WorstStatus(const std::vector<PortJob>& jobs);

}  // namespace velstro::cli

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/job_event.h"

namespace velstro::cli {

// What one job has done so far, as its events tell it: the same for the job
// run in this process and for each job process of many ports.
struct JobState {
    std::string port;
    int phase = 0;  // the last phase with a text of its own; 0 before the first
    // The loader has started to go: from then on the device may erase its
    // flash on its own.
    bool flashAtStake = false;
    PhaseProgress progress;  // of the phase, once it counts
    // The first error with its detail: why the job did not complete
    // ("Erase Error !!", "Port Open Error: no such port").
    std::string firstError;
    // The last error: its text and its detail.
    std::string lastError;
    std::string lastErrorDetail;
    std::vector<std::string> notices;  // what the job went on despite
    std::optional<JobResult> result;
};

// Takes one event into the state; events after the result change nothing.
void Apply(JobState& job, const JobEvent& event);

// How the job run in this process ended, besides its events: the status
// the engine ended the program with ("Port Open Error"), the signal that
// cancelled it, or the silence that stopped it (--timeout).
struct JobEnd {
    int endStatus = -1;
    int signal = 0;
    bool timedOut = false;
};

// The result of the job run in this process.
JobResult RunResult(const JobState& job, const JobEnd& end);

// The result of a job whose process ended with that status without telling
// one: never a completed job, whatever the status.
JobResult ProcessResult(int exitStatus);

bool Flashed(const JobState& job);

// "flashed", or why not: "Erase Error !!", "Port Open Error: ...".
std::string ResultText(const JobState& job);

// "3 of 4 devices flashed; /dev/ttyUSB2: Erase Error !!"
std::string TotalLine(const std::vector<JobState>& jobs);

// 0 when every job completed, else the highest exit status among them: a
// signal over a failed upload over a usage error over a port that could not
// be opened.
int WorstStatus(const std::vector<JobState>& jobs);

// A phase as the program's texts name it: "\"Uploading  : \"", or "phase 8".
std::string PhaseName(int phase);

// What became of the device when a signal cancelled its job.
std::string CancelText(const JobState& job, int signal);

}  // namespace velstro::cli

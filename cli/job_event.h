#pragma once

#include <optional>
#include <string>

#include "cli/progress_meter.h"

namespace velstro::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitPortError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 3;
inline constexpr int kExitInterrupted = 130;

// How a job ended: its exit status and, for scripts, the outcome's name
// ("done", "port-error", "usage", "failed", "timeout", "interrupted"), why
// when there is more to say than the messages said, and the signal that
// ended it.
struct JobResult {
    int exitStatus = kExitFailed;
    std::string outcome = "failed";
    std::string reason{};
    std::string signal{};
};

// One thing a job tells: the same whether the job runs in this process or in
// a job process of its own, whose JSON lines carry it here.
struct JobEvent {
    enum class Kind { kPhase, kProgress, kMessage, kHint, kWarning, kResult };
    Kind kind = Kind::kPhase;
    double t = 0;  // seconds since the job began
    int phase = 0;
    PhaseProgress progress{};  // kProgress
    // kPhase: the phase's text; kMessage: the system's text; kHint and
    // kWarning: the program's.
    std::string text{};
    std::string detail{};  // kMessage: what it says more, on a line of its own
    bool error = false;    // kMessage: a warning, which ends the job
    JobResult result{};    // kResult
};

// The event as one JSON object on one line, without the line break; with a
// port, "port" comes first:
//   {"event":"phase","t":0.051,"phase":5,"text":"Transferring loader program !"}
//   {"event":"progress","t":0.9,"phase":5,"percent":40,"done":1602,"total":4002,
//    "unit":"bytes","per_second":1800.5,"seconds_left":1.3}
//   {"event":"message","t":70.2,"kind":"information","text":"UPLOAD  COMPLEATED !"}
//   {"event":"hint","t":5.1,"phase":2,"text":"No answer from the device for 5 s ..."}
//   {"event":"warning","t":0.002,"text":"app.bin: 40,960 bytes; the other ..."}
//   {"event":"result","t":70.3,"exit_status":0,"outcome":"done"}
// "per_second" and "seconds_left" only once known; "detail", "reason" and
// "signal" only when there is one.
std::string JsonLine(const JobEvent& event, const std::string* port = nullptr);

// The event a JSON line tells, or nothing for a line that is no job event.
std::optional<JobEvent> ParseJobEvent(const std::string& line);

}  // namespace velstro::cli

#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/progress_meter.h"
#include "engine/job_observer.h"
#include "platform/mutex.h"

namespace velstro::cli {

// The job as production-line software reads it: one JSON object per line,
// flushed at once. Every object has "event" and "t" (seconds since the job
// began):
//   {"event":"phase","t":0.051,"phase":5,"text":"Transferring loader program !"}
//   {"event":"progress","t":0.9,"phase":5,"percent":40,"done":1602,"total":4002,
//    "unit":"bytes","per_second":1800.5,"seconds_left":1.3}
//   {"event":"message","t":70.2,"kind":"information","text":"UPLOAD  COMPLEATED !"}
//   {"event":"hint","t":5.1,"phase":2,"text":"No answer from the device for 5 s ..."}
//   {"event":"warning","t":0.002,"text":"app.bin: 40,960 bytes; the other ..."}
//   {"event":"result","t":70.3,"exit_status":0,"outcome":"done"}
// Phases and messages carry the time the engine told them. Progress comes at
// most ten times a second; "per_second" and "seconds_left" only once known.
// A message with more to say has "detail"; a failure adds "reason" to the
// result, an ending signal "signal".
// Thread contract: every member may be called from any thread.
class JsonReport {
  public:
    using Clock = std::chrono::steady_clock;

    JsonReport(std::FILE* out, Clock::time_point start) : out_(out), start_(start) {}

    void Phase(int phase, Clock::time_point when);
    void Progress(const PhaseProgress& progress);
    void Message(const std::string& text, engine::MessageKind kind, const std::string& detail,
                 Clock::time_point when);
    void Hint(int phase, const std::string& text);
    // Something the job goes on despite, told when the engine told it.
    void Warning(const std::string& text, Clock::time_point when);
    // outcome: "done", "port-error", "usage", "failed", "timeout" or
    // "interrupted"; reason: why, when there is more to say than the
    // messages said; signal: the name of the signal that ended the job.
    void Result(int exitStatus, const std::string& outcome, const std::string& reason = "",
                const std::string& signal = "");

  private:
    double SecondsLocked() const REQUIRES(mutex_);
    double SecondsAt(Clock::time_point when) const;
    void WriteLocked(const std::string& line) REQUIRES(mutex_);

    platform::Mutex mutex_;
    std::FILE* out_ GUARDED_BY(mutex_);
    Clock::time_point start_;
    Clock::time_point lastProgress_ GUARDED_BY(mutex_){};
    bool progressShown_ GUARDED_BY(mutex_) = false;
};

}  // namespace velstro::cli

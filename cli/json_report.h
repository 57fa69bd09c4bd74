#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/progress_meter.h"
#include "platform/message_sink.h"

namespace velstro::cli {

// The job as production-line software reads it: one JSON object per line,
// flushed at once. Every object has "event" and "t" (seconds since the job
// began):
//   {"event":"phase","t":0.051,"phase":5,"text":"Transferring loader program !"}
//   {"event":"progress","t":0.9,"phase":5,"percent":40,"done":1602,"total":4002,
//    "unit":"bytes","per_second":1800.5,"seconds_left":1.3}
//   {"event":"message","t":70.2,"kind":"information","text":"UPLOAD  COMPLEATED !"}
//   {"event":"result","t":70.3,"exit_status":0,"outcome":"done"}
// Progress comes at most ten times a second; "per_second" and "seconds_left"
// only once known. A failed open adds "reason" to the result.
// Thread contract: every member may be called from any thread.
class JsonReport {
  public:
    using Clock = std::chrono::steady_clock;

    JsonReport(std::FILE* out, Clock::time_point start) : out_(out), start_(start) {}

    void Phase(int phase);
    void Progress(const PhaseProgress& progress);
    void Message(const std::string& text, platform::MessageKind kind);
    // outcome: "done", "port-error", "usage", "failed" or "interrupted";
    // reason: why, when there is more to say than the messages said.
    void Result(int exitStatus, const std::string& outcome, const std::string& reason = "");

  private:
    double SecondsLocked() const;
    void WriteLocked(const std::string& line);

    std::mutex mutex_;
    std::FILE* out_;
    Clock::time_point start_;
    Clock::time_point lastProgress_{};
    bool progressShown_ = false;
};

}  // namespace velstro::cli

#pragma once

#include <cstdio>
#include <string>

#include "cli/progress_meter.h"
#include "platform/mutex.h"

namespace velstro::cli {

// Shows the job's phase and progress on standard error: one refreshed line on
// a terminal, plain lines otherwise (each phase, and each tenth of a counting
// phase), or nothing but messages when quiet. Messages from the worker go
// through the same view so that they never land in the middle of the line.
// Thread contract: every member may be called from any thread.
class ProgressView {
  public:
    enum class Mode { kTerminal, kPlain, kQuiet };

    ProgressView(std::FILE* out, Mode mode) : out_(out), mode_(mode) {}

    // Each phase the job passes, in order.
    void Phase(int phase);
    // One poll of a counting phase.
    void Progress(const PhaseProgress& progress);
    // A message of the engine, or a line of the program's own, on a line of
    // its own.
    void Message(const std::string& text);
    // Ends the refreshed line, if any.
    void Finish();

  private:
    void ShowLocked(std::string line) REQUIRES(mutex_);

    platform::Mutex mutex_;
    std::FILE* out_ GUARDED_BY(mutex_);
    Mode mode_;
    int phase_ GUARDED_BY(mutex_) = 1;
    int shownPercent_ GUARDED_BY(mutex_) = -1;
    std::string line_ GUARDED_BY(mutex_);
    bool lineOpen_ GUARDED_BY(mutex_) = false;
};

}  // namespace velstro::cli

#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/console.h"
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

    // columns: the terminal's width now, 0 when unknown; asked at each draw,
    // so that a resized terminal gets lines that fit.
    ProgressView(std::FILE* out, Mode mode, std::function<int()> columns = TerminalColumns)
        : out_(out), mode_(mode), columns_(std::move(columns)) {}

    // Each phase the job passes, in order.
    void Phase(int phase);
    // One poll of a counting phase.
    void Progress(const PhaseProgress& progress);
    // A message of the engine, or a line of the program's own, on a line of
    // its own; the refreshed line goes on below it.
    void Message(const std::string& text);
    // A message that ends the job: the refreshed line stays where it is, to
    // show how far the job came, and nothing is drawn after the message.
    void Failure(const std::string& text);
    // Ends the refreshed line, if any.
    void Finish();

  private:
    void ShowLocked(std::string line) REQUIRES(mutex_);
    void ClearLineLocked() REQUIRES(mutex_);
    void PrintLocked(const std::string& text) REQUIRES(mutex_);

    platform::Mutex mutex_;
    std::FILE* out_ GUARDED_BY(mutex_);
    Mode mode_;
    std::function<int()> columns_;
    int phase_ GUARDED_BY(mutex_) = 1;
    int shownPercent_ GUARDED_BY(mutex_) = -1;
    std::string line_ GUARDED_BY(mutex_);
    bool lineOpen_ GUARDED_BY(mutex_) = false;
    bool ended_ GUARDED_BY(mutex_) = false;
};

}  // namespace velstro::cli

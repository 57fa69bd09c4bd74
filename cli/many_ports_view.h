#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/port_jobs.h"

namespace velstro::cli {

// What a person or a script sees of jobs on several ports at once:
// - kTerminal: one line per port on standard error, redrawn in place (port,
//   phase, bar, percent, rate, then the result), messages above them;
// - kPlain: plain lines prefixed with the port: each phase, each tenth of a
//   counting phase, each message;
// - kQuiet: only the messages, prefixed with the port;
// - kJson: each job's JSON lines on standard output with "port" added, the
//   messages on standard error as kQuiet.
// All modes end with one line per port, in full, and the total on standard
// error.
// On a terminal the lines are redrawn over themselves (cursor up, each line
// cleared to its end), never by clearing the screen, which a terminal such as
// tmux keeps in its history each time; a block taller than the screen shows
// as many ports as fit and how many more there are.
// Thread contract: one thread.
class ManyPortsView {
  public:
    enum class Mode { kTerminal, kPlain, kQuiet, kJson };
    using Clock = std::chrono::steady_clock;

    // rows: the terminal's height now, 0 when unknown.
    ManyPortsView(std::FILE* err, std::FILE* out, Mode mode, const std::vector<std::string>& ports,
                  int columns, std::function<int()> rows = TerminalRows);

    // One line of the job on ports[index].
    void JobLine(std::size_t index, const std::string& line);
    // The job's process on ports[index] ended with the status.
    void JobEnded(std::size_t index, int exitStatus);
    // A job that could not even start.
    void JobNotStarted(std::size_t index, const std::string& why);
    // Redraws the terminal's lines when due (at most ten times a second), as
    // wide as the terminal is now: a line that wrapped would shift the rest.
    void Refresh(Clock::time_point now, int columns);
    // The summary; returns the exit status for all the jobs.
    int Finish();

    const std::vector<PortJob>& Jobs() const { return jobs_; }

  private:
    void Show(std::size_t index, const std::string& text);
    void Draw();
    void BackToTop();
    void PutLine(const std::string& line);
    std::string StateLine(const PortJob& job) const;
    void ShowPlainProgress(std::size_t index);

    std::FILE* err_;
    std::FILE* out_;
    Mode mode_;
    int columns_;
    std::function<int()> rows_;
    std::vector<PortJob> jobs_;
    std::vector<std::size_t> drawnWidths_;  // of the lines drawn last, top first
    std::vector<int> shownTenth_;
    std::size_t portWidth_ = 0;
    bool drawn_ = false;
    bool changed_ = true;
    Clock::time_point lastDraw_{};
};

}  // namespace velstro::cli

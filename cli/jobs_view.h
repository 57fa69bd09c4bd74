#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/job_event.h"
#include "cli/job_state.h"

namespace velstro::cli {

// What a person or a script sees of the jobs on 1 to N ports; one port is
// N = 1 of the same view, and each job's lines are the same alone or among
// many but for the port in front of them (with several ports):
// - kTerminal: one line per job on standard error, redrawn in place (phase,
//   bar, percentage, rate, time left), the messages above it;
// - kLine: a lone job's line as kTerminal's, redrawn by a carriage return
//   and blanks over what it held, for a console that carries out no escape
//   sequence; several ports get kPlain's lines there;
// - kPlain: each phase, each tenth of a counting phase ("Uploading  : 40%"),
//   each message;
// - kQuiet: only the messages;
// - kJson: each event as a JSON line on standard output (with "port" first
//   when there are several), the messages on standard error as kQuiet.
// A failure leaves a lone job's line where the job stopped, the failure
// under it, and nothing is drawn after; among several, the failure comes
// above the lines like any message and the job's line shows its result.
// With several ports every mode ends with one line per port, in full, and
// the total.
// On a terminal the lines are redrawn over themselves (cursor up, each line
// cleared to its end), never by clearing the screen, which a terminal such as
// tmux keeps in its history each time; a block taller than the screen shows
// as many ports as fit and how many more there are.
// A station (--watch) starts with no port: each port gets its row as its
// adapter is first plugged in, and a new job on it takes the row over; the
// count of jobs flashed and failed stays under the rows, and ends the
// output.
// Thread contract: one thread.
class JobsView {
  public:
    enum class Mode { kTerminal, kLine, kPlain, kQuiet, kJson };
    using Clock = std::chrono::steady_clock;

    // columns, rows: the terminal's width now and its height, 0 when unknown.
    JobsView(std::FILE* err, std::FILE* out, Mode mode, const std::vector<std::string>& ports,
             int columns, std::function<int()> rows = TerminalRows);

    // From now on a station's view (see above); before anything is shown.
    void KeepCounts();
    // A station's row for the port: the row it has, or a new one.
    std::size_t Row(const std::string& port);
    // A new job on the row's port: the row shows it from its start.
    void Restart(std::size_t index);
    // A line of the station's own, such as an adapter that came or went.
    void Note(const std::string& text);

    // One event of the job on ports[index]; nothing after its result.
    void Apply(std::size_t index, const JobEvent& event);
    // A line of the program's own about a job, on a line of its own.
    void Message(const std::string& text, std::size_t index = 0);
    // A line of the program's own that ends a job.
    void Failure(const std::string& text, std::size_t index = 0);
    // Redraws the terminal's lines when due (at most ten times a second), as
    // wide as the terminal is now: a line that wrapped would shift the rest.
    void Refresh(Clock::time_point now, int columns);
    // The last lines: with several ports, one per port and the total. Returns
    // the exit status for all the jobs.
    int Finish();

    const std::vector<JobState>& Jobs() const { return jobs_; }
    // A station's jobs that ended so far.
    int FlashedCount() const { return flashed_; }
    int FailedCount() const { return failed_; }

  private:
    bool Many() const { return station_ || jobs_.size() > 1; }
    void Count(const JobState& job);
    std::string CountLine() const;
    bool Redrawn() const { return (mode_ == Mode::kTerminal || mode_ == Mode::kLine) && !closed_; }
    void Put(const std::string& text);
    void Flush();
    void Show(std::size_t index, const std::string& text);
    void Draw();
    void BackToTop();
    void PutLine(const std::string& line);
    std::string Prefix(std::size_t index) const;
    std::string StateLine(const JobState& job) const;
    void ShowPlainProgress(std::size_t index);
    void CloseLoneLine();

    std::FILE* err_;
    std::FILE* out_;
    Mode mode_;
    int columns_;
    std::function<int()> rows_;
    std::vector<JobState> jobs_;
    std::vector<std::size_t> drawnWidths_;  // of the lines drawn last, top first
    // kLine: the columns of text on the line's row, which a shorter text
    // written over it must blank.
    std::size_t lineWidth_ = 0;
    std::vector<int> shownTenth_;
    std::size_t portWidth_ = 0;
    bool drawn_ = false;
    bool changed_ = true;
    // A lone job's line is final: what comes goes below it.
    bool closed_ = false;
    Clock::time_point lastDraw_{};
    bool station_ = false;
    int flashed_ = 0;
    int failed_ = 0;
    int worstStatus_ = 0;  // of a station's jobs that failed
};

// The view's mode for the options and standard error: the trace (-v) on
// standard error says it all, line by line; a terminal or a console gets its
// lines redrawn as it can.
JobsView::Mode ViewMode(bool quiet, bool json, bool verbose);

}  // namespace velstro::cli

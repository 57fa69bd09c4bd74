#include "cli/jobs_view.h"

#include <algorithm>

#include "cli/json_text.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"
#include "platform/console_text.h"

namespace velstro::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Columns a line takes: one per character, UTF-8 continuation bytes adding none.
std::size_t Width(const std::string& line) {
    std::size_t width = 0;
    for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

// Rows a line of that width takes at that many columns: a terminal made
// narrower wraps the lines already on it (one that reflows, as most do).
std::size_t Rows(std::size_t width, int columns) {
    if (columns <= 0 || width <= static_cast<std::size_t>(columns)) return 1;
    return (width + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
}

// The phase's text with the percentage after it: "Uploading  : 40%",
// "Erase : 40%".
std::string PercentLine(const char* text, int percent) {
    return TrimmedRight(text) + " " + std::to_string(percent) + "%";
}

}  // namespace

JobsView::Mode ViewMode(bool quiet, bool json, bool verbose) {
    if (json) return JobsView::Mode::kJson;
    if (quiet || verbose) return JobsView::Mode::kQuiet;
    switch (StderrRedraw()) {
        case Redraw::kEscapes:
            return JobsView::Mode::kTerminal;
        case Redraw::kCarriageReturn:
            return JobsView::Mode::kLine;
        case Redraw::kNone:
            break;
    }
    return JobsView::Mode::kPlain;
}

JobsView::JobsView(std::FILE* err, std::FILE* out, Mode mode, const std::vector<std::string>& ports,
                   int columns, std::function<int()> rows)
    : err_(err),
      out_(out),
      // Lines above the cursor are out of reach of a carriage return.
      mode_(mode == Mode::kLine && ports.size() > 1 ? Mode::kPlain : mode),
      columns_(columns),
      rows_(std::move(rows)),
      shownTenth_(ports.size(), -1) {
    for (const std::string& port : ports) {
        JobState job;
        job.port = port;
        portWidth_ = std::max(portWidth_, ShownText(port, false).size());
        jobs_.push_back(std::move(job));
    }
}

void JobsView::KeepCounts() {
    station_ = true;
    if (mode_ == Mode::kLine) mode_ = Mode::kPlain;
}

std::size_t JobsView::Row(const std::string& port) {
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].port == port) return i;
    }
    JobState job;
    job.port = port;
    portWidth_ = std::max(portWidth_, ShownText(port, false).size());
    jobs_.push_back(std::move(job));
    shownTenth_.push_back(-1);
    changed_ = true;
    return jobs_.size() - 1;
}

void JobsView::Restart(std::size_t index) {
    JobState job;
    job.port = jobs_[index].port;
    jobs_[index] = std::move(job);
    shownTenth_[index] = -1;
    changed_ = true;
}

void JobsView::Note(const std::string& text) {
    // Quiet is quiet; with JSON, standard error is still a person's.
    if (mode_ == Mode::kQuiet) return;
    const bool redrawn = Redrawn();
    if (redrawn) BackToTop();
    const std::string line = ShownText(text, false);
    if (redrawn) {
        PutLine(line);
    } else {
        Put(line + "\n");
    }
    Flush();
    if (redrawn) Draw();
}

void JobsView::Count(const JobState& job) {
    if (Flashed(job)) {
        ++flashed_;
        return;
    }
    ++failed_;
    const int status = job.result->exitStatus;
    worstStatus_ = std::max(worstStatus_, status == kExitDone ? kExitFailed : status);
}

std::string JobsView::CountLine() const {
    return "flashed " + std::to_string(flashed_) + ", failed " + std::to_string(failed_);
}

void JobsView::Apply(std::size_t index, const JobEvent& e) {
    JobState& job = jobs_[index];
    if (job.result) return;
    const int phase = job.phase;
    cli::Apply(job, e);
    changed_ = true;
    if (mode_ == Mode::kJson) {
        platform::WriteText(out_, JsonLine(e, Many() ? &job.port : nullptr) + "\n");
        std::fflush(out_);
    }
    if (station_ && job.result) {
        Count(job);
        // A log keeps each job's end and the count after it.
        if (mode_ == Mode::kPlain) Show(index, ResultText(job) + " (" + CountLine() + ")");
    }
    switch (e.kind) {
        case JobEvent::Kind::kPhase:
            if (mode_ == Mode::kPlain && job.phase != phase) {
                const char* text = PhaseText(job.phase);
                const bool counting = CountingPhase(job.phase);
                shownTenth_[index] = counting ? 0 : -1;
                Show(index, counting ? PercentLine(text, 0) : text);
            }
            break;
        case JobEvent::Kind::kProgress:
            if (mode_ == Mode::kPlain) ShowPlainProgress(index);
            break;
        case JobEvent::Kind::kMessage: {
            // The detail is one line that may name a file or a port: a line
            // break in the name must not break the line.
            std::string said = ShownText(e.text, false);
            if (!e.detail.empty()) said += "\n" + ShownText(e.detail, false);
            // A warning ends the job; an information goes with it on its way.
            if (e.error) {
                Failure(said, index);
            } else {
                Message(said, index);
            }
            break;
        }
        case JobEvent::Kind::kHint:
        case JobEvent::Kind::kWarning:
            Message(ShownText(e.text, false), index);
            break;
        case JobEvent::Kind::kResult:
            break;
    }
}

void JobsView::ShowPlainProgress(std::size_t index) {
    const JobState& job = jobs_[index];
    const char* text = PhaseText(job.progress.phase);
    if (text == nullptr || !CountingPhase(job.progress.phase) || job.progress.phase != job.phase) {
        return;
    }
    // Plain lines only at each tenth, so a log stays short.
    const int tenth = job.progress.percent / 10;
    if (tenth <= shownTenth_[index]) return;
    shownTenth_[index] = tenth;
    Show(index, PercentLine(text, job.progress.percent));
}

void JobsView::Message(const std::string& text, std::size_t index) {
    Show(index, text);
}

void JobsView::Failure(const std::string& text, std::size_t index) {
    if (!Many()) CloseLoneLine();
    Show(index, text);
}

void JobsView::CloseLoneLine() {
    if (!Redrawn()) return;
    // The line as far as the job came, once more; it stays. The row under it
    // is ours: what the terminal echoed there (^C) goes.
    if (changed_) Draw();
    closed_ = true;
    if (mode_ == Mode::kLine) {
        // Below the line, which ends where its text does.
        if (drawn_ && lineWidth_ > 0) Put("\n");
    } else if (drawn_) {
        Put("\r\033[K");
    }
    Flush();
}

std::string JobsView::Prefix(std::size_t index) const {
    return Many() ? ShownText(jobs_[index].port, false) + ": " : std::string();
}

void JobsView::Show(std::size_t index, const std::string& text) {
    const bool redrawn = Redrawn();
    // Over the job lines, which come again below the message.
    if (redrawn) BackToTop();
    std::size_t start = 0;
    // Every line of a message carries the port, so that a log can be sorted.
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        std::string line = Prefix(index) + ShownText(part, false);
        if (redrawn) {
            PutLine(line);
        } else {
            Put(line + "\n");
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    Flush();
    if (redrawn) Draw();
}

std::string JobsView::StateLine(const JobState& job) const {
    std::string line;
    if (Many()) {
        line = ShownText(job.port, false);
        line += std::string(portWidth_ - line.size() + 2, ' ');
    }
    const int room = columns_ > 0 ? columns_ - static_cast<int>(line.size()) : 0;
    const char* text = PhaseText(job.phase);
    std::string state;
    if (job.result && Many()) {
        state = ResultText(job);
    } else if (text == nullptr) {
        // A lone job shows nothing before its first phase.
        if (!Many()) return {};
        state = "Starting...";
    } else if (CountingPhase(job.phase)) {
        state = ProgressLine(text, job.progress, std::max(room, 1));
    } else {
        state = TrimmedRight(text);
    }
    line += ShownText(state, false);
    if (columns_ > 1 && line.size() >= static_cast<std::size_t>(columns_)) {
        line.resize(static_cast<std::size_t>(columns_ - 1));
    }
    return line;
}

void JobsView::Draw() {
    BackToTop();
    if (mode_ == Mode::kLine) {
        // The lone job's line, without a line break: the next carriage
        // return comes back to it.
        const std::string line = StateLine(jobs_.front());
        const std::size_t width = Width(line);
        Put(line + std::string(lineWidth_ > width ? lineWidth_ - width : 0, ' '));
        lineWidth_ = width;
        drawn_ = true;
        changed_ = false;
        Flush();
        return;
    }
    // Lines that would scroll the screen would go into its history at every
    // redraw: the block keeps below the screen's height.
    const int rows = rows_ ? rows_() : 0;
    // A station's count keeps a row of its own.
    const int room = rows - (station_ ? 1 : 0);
    std::size_t shown = jobs_.size();
    if (room > 2 && shown > static_cast<std::size_t>(room - 1)) {
        shown = static_cast<std::size_t>(room - 2);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        std::string line = StateLine(jobs_[i]);
        if (!line.empty() || Many()) PutLine(line);
    }
    if (shown < jobs_.size()) {
        std::size_t ended = 0;
        for (std::size_t i = shown; i < jobs_.size(); ++i) ended += jobs_[i].result ? 1 : 0;
        std::string more = "(" + std::to_string(jobs_.size() - shown) + " more ports, " +
                           std::to_string(ended) + " of them ended)";
        if (columns_ > 1 && more.size() >= static_cast<std::size_t>(columns_)) {
            more.resize(static_cast<std::size_t>(columns_ - 1));
        }
        PutLine(more);
    }
    if (station_) PutLine(CountLine());
    // What a taller block, or one wrapped by a narrower terminal, left below.
    Put("\033[J");
    drawn_ = true;
    changed_ = false;
    Flush();
}

// To the first row of the lines drawn last, counted at today's width.
// Lines put since (a message) stay where they are.
void JobsView::BackToTop() {
    if (drawn_) {
        std::size_t up = 0;
        for (std::size_t width : drawnWidths_) up += Rows(width, columns_);
        if (up > 0) Put("\033[" + std::to_string(up) + "A");
        Put("\r");
    }
    drawnWidths_.clear();
    drawn_ = false;
}

// One line over whatever the row held: cleared to its end after the text
// (unless the text fills its last row, where the clear would take the last
// character).
void JobsView::PutLine(const std::string& line) {
    const std::size_t width = Width(line);
    if (mode_ == Mode::kLine) {
        // Blanks over the rest of the job's line, which it replaces.
        Put(line + std::string(lineWidth_ > width ? lineWidth_ - width : 0, ' ') + "\n");
        lineWidth_ = 0;
        return;
    }
    std::string text = line;
    if (columns_ <= 0 || width == 0 || width % static_cast<std::size_t>(columns_) != 0) {
        text += "\033[K";
    }
    Put(text + "\n");
    drawnWidths_.push_back(width);
}

void JobsView::Put(const std::string& text) {
    platform::WriteText(err_, text);
}

void JobsView::Flush() {
    std::fflush(err_);
}

void JobsView::Refresh(Clock::time_point now, int columns) {
    if (!Redrawn() || (!changed_ && columns == columns_)) return;
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    columns_ = columns;
    Draw();
}

int JobsView::Finish() {
    if (!Many()) {
        // The line as the job left it; what comes after goes below it.
        CloseLoneLine();
        Flush();
        return WorstStatus(jobs_);
    }
    if (mode_ == Mode::kTerminal) {
        // The port lines a last time, whole however long: the summary per port.
        BackToTop();
        for (const JobState& job : jobs_) {
            std::string line = ShownText(job.port, false);
            line += std::string(portWidth_ - line.size() + 2, ' ');
            PutLine(line + ShownText(ResultText(job), false));
        }
        Put("\033[J");
        drawnWidths_.clear();
    } else {
        for (const JobState& job : jobs_) {
            Put(ShownText(job.port, false) + ": " + ShownText(ResultText(job), false) + "\n");
        }
    }
    Put(ShownText(station_ ? CountLine() : TotalLine(jobs_), false) + "\n");
    const int status = station_ ? (failed_ == 0 ? kExitDone : worstStatus_) : WorstStatus(jobs_);
    if (mode_ == Mode::kJson) {
        const auto flashed =
            station_ ? flashed_ : std::count_if(jobs_.begin(), jobs_.end(), Flashed);
        const auto failed = station_ ? failed_ : static_cast<std::int64_t>(jobs_.size()) - flashed;
        platform::WriteText(out_, JsonObject()
                                          .Add("event", "totals")
                                          .Add("flashed", std::int64_t{flashed})
                                          .Add("failed", std::int64_t{failed})
                                          .Add("exit_status", status)
                                          .Text() +
                                      "\n");
        std::fflush(out_);
    }
    // Ctrl-C must not leave the person guessing what became of the devices.
    if (std::any_of(jobs_.begin(), jobs_.end(), [](const JobState& job) {
            return job.result && job.result->outcome == "interrupted";
        })) {
        Put("Cancelled: a device that was not flashed may have its flash erased or half "
            "written; run the upload again for it.\n");
    }
    Flush();
    return status;
}

}  // namespace velstro::cli

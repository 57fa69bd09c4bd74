#include "cli/many_ports_view.h"

#include <algorithm>

#include "cli/cli_job.h"
#include "cli/json_text.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"

namespace velstro::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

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

}  // namespace

ManyPortsView::ManyPortsView(std::FILE* err, std::FILE* out, Mode mode,
                             const std::vector<std::string>& ports, int columns,
                             std::function<int()> rows)
    : err_(err),
      out_(out),
      mode_(mode),
      columns_(columns),
      rows_(std::move(rows)),
      shownTenth_(ports.size(), -1) {
    for (const std::string& port : ports) {
        PortJob job;
        job.port = port;
        portWidth_ = std::max(portWidth_, ShownText(port, false).size());
        jobs_.push_back(std::move(job));
    }
}

void ManyPortsView::JobLine(std::size_t index, const std::string& line) {
    PortJob& job = jobs_[index];
    const int phase = job.phase;
    const std::string said = ApplyJobLine(job, line);
    changed_ = true;
    if (mode_ == Mode::kJson && line.size() > 1 && line.front() == '{') {
        // The job's own line, with the port in front of its members.
        std::string tagged = JsonObject().Add("port", jobs_[index].port).Text();
        tagged.pop_back();
        tagged += line.size() > 2 && line[1] != '}' ? "," + line.substr(1) : "}";
        std::fprintf(out_, "%s\n", tagged.c_str());
        std::fflush(out_);
    }
    if (!said.empty()) Show(index, said);
    if (mode_ == Mode::kPlain) {
        const char* text = PhaseText(job.phase);
        if (job.phase != phase && text != nullptr) {
            shownTenth_[index] = CountingPhase(job.phase) ? 0 : -1;
            Show(index, CountingPhase(job.phase) ? Trimmed(text) + " 0%" : Trimmed(text));
        }
        ShowPlainProgress(index);
    }
}

void ManyPortsView::ShowPlainProgress(std::size_t index) {
    const PortJob& job = jobs_[index];
    const char* text = PhaseText(job.progress.phase);
    if (text == nullptr || !CountingPhase(job.progress.phase) || job.progress.phase != job.phase) {
        return;
    }
    int tenth = job.progress.percent / 10;
    if (tenth <= shownTenth_[index]) return;
    shownTenth_[index] = tenth;
    Show(index, Trimmed(text) + " " + std::to_string(job.progress.percent) + "%");
}

void ManyPortsView::JobEnded(std::size_t index, int exitStatus) {
    PortJob& job = jobs_[index];
    bool told = job.ended;
    EndJob(job, exitStatus);
    changed_ = true;
    if (told) return;
    if (mode_ == Mode::kJson) {
        std::fprintf(out_, "%s\n",
                     JsonObject()
                         .Add("port", job.port)
                         .Add("event", "result")
                         .Add("exit_status", job.exitStatus)
                         .Add("outcome", job.outcome)
                         .Add("reason", job.failure)
                         .Text()
                         .c_str());
        std::fflush(out_);
    }
    Show(index, job.failure);
}

void ManyPortsView::JobNotStarted(std::size_t index, const std::string& why) {
    PortJob& job = jobs_[index];
    job.failure = why;
    JobEnded(index, kExitFailed);
}

void ManyPortsView::Show(std::size_t index, const std::string& text) {
    // Over the port lines, which come again below the message.
    if (mode_ == Mode::kTerminal) BackToTop();
    std::string prefix = ShownText(jobs_[index].port, false) + ": ";
    std::size_t start = 0;
    // Every line of a message carries the port, so that a log can be sorted.
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        std::string line = prefix + ShownText(part, false);
        if (mode_ == Mode::kTerminal) {
            PutLine(line);
        } else {
            std::fprintf(err_, "%s\n", line.c_str());
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::fflush(err_);
    if (mode_ == Mode::kTerminal) Draw();
}

std::string ManyPortsView::StateLine(const PortJob& job) const {
    std::string line = ShownText(job.port, false);
    line += std::string(portWidth_ - line.size() + 2, ' ');
    const int room = columns_ > 0 ? columns_ - static_cast<int>(line.size()) : 0;
    std::string state;
    if (job.ended) {
        state = ResultText(job);
    } else if (const char* text = PhaseText(job.phase); text == nullptr) {
        state = "Starting...";
    } else if (CountingPhase(job.phase) && job.progress.phase == job.phase) {
        state = ProgressLine(text, job.progress, std::max(room, 1));
    } else {
        state = Trimmed(text);
    }
    line += ShownText(state, false);
    if (columns_ > 1 && line.size() >= static_cast<std::size_t>(columns_)) {
        line.resize(static_cast<std::size_t>(columns_ - 1));
    }
    return line;
}

void ManyPortsView::Draw() {
    BackToTop();
    // Lines that would scroll the screen would go into its history at every
    // redraw: the block keeps below the screen's height.
    const int rows = rows_ ? rows_() : 0;
    std::size_t shown = jobs_.size();
    if (rows > 1 && shown > static_cast<std::size_t>(rows - 1)) {
        shown = static_cast<std::size_t>(rows - 2);
    }
    for (std::size_t i = 0; i < shown; ++i) PutLine(StateLine(jobs_[i]));
    if (shown < jobs_.size()) {
        std::size_t ended = 0;
        for (std::size_t i = shown; i < jobs_.size(); ++i) ended += jobs_[i].ended ? 1 : 0;
        std::string more = "(" + std::to_string(jobs_.size() - shown) + " more ports, " +
                           std::to_string(ended) + " of them ended)";
        if (columns_ > 1 && more.size() >= static_cast<std::size_t>(columns_)) {
            more.resize(static_cast<std::size_t>(columns_ - 1));
        }
        PutLine(more);
    }
    // What a taller block, or one wrapped by a narrower terminal, left below.
    std::fputs("\033[J", err_);
    drawn_ = true;
    changed_ = false;
    std::fflush(err_);
}

// To the first row of the lines drawn last, counted at today's width.
// Lines put since (a message) stay where they are.
void ManyPortsView::BackToTop() {
    if (drawn_) {
        std::size_t up = 0;
        for (std::size_t width : drawnWidths_) up += Rows(width, columns_);
        if (up > 0) std::fprintf(err_, "\033[%zuA", up);
        std::fputc('\r', err_);
    }
    drawnWidths_.clear();
    drawn_ = false;
}

// One line over whatever the row held: cleared to its end after the text
// (unless the text fills its last row, where the clear would take the last
// character).
void ManyPortsView::PutLine(const std::string& line) {
    const std::size_t width = Width(line);
    std::fputs(line.c_str(), err_);
    if (columns_ <= 0 || width == 0 || width % static_cast<std::size_t>(columns_) != 0) {
        std::fputs("\033[K", err_);
    }
    std::fputc('\n', err_);
    drawnWidths_.push_back(width);
}

void ManyPortsView::Refresh(Clock::time_point now, int columns) {
    if (mode_ != Mode::kTerminal || (!changed_ && columns == columns_)) return;
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    columns_ = columns;
    Draw();
}

int ManyPortsView::Finish() {
    if (mode_ == Mode::kTerminal) {
        // The port lines a last time, whole however long: the summary per port.
        BackToTop();
        for (const PortJob& job : jobs_) {
            std::string line = ShownText(job.port, false);
            line += std::string(portWidth_ - line.size() + 2, ' ');
            PutLine(line + ShownText(ResultText(job), false));
        }
        std::fputs("\033[J", err_);
        drawnWidths_.clear();
    } else {
        for (const PortJob& job : jobs_) {
            std::fprintf(err_, "%s: %s\n", ShownText(job.port, false).c_str(),
                         ShownText(ResultText(job), false).c_str());
        }
    }
    std::fprintf(err_, "%s\n", ShownText(TotalLine(jobs_), false).c_str());
    // Ctrl-C must not leave the person guessing what became of the devices.
    if (std::any_of(jobs_.begin(), jobs_.end(),
                    [](const PortJob& job) { return job.outcome == "interrupted"; })) {
        std::fputs(
            "Cancelled: a device that was not flashed may have its flash erased or half "
            "written; run the upload again for it.\n",
            err_);
    }
    std::fflush(err_);
    return WorstStatus(jobs_);
}

}  // namespace velstro::cli

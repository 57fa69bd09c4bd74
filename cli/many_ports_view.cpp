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

}  // namespace

ManyPortsView::ManyPortsView(std::FILE* err, std::FILE* out, Mode mode,
                             const std::vector<std::string>& ports, int columns)
    : err_(err), out_(out), mode_(mode), columns_(columns), shownTenth_(ports.size(), -1) {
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
    if (mode_ == Mode::kTerminal) Erase();
    std::string prefix = ShownText(jobs_[index].port, false) + ": ";
    std::size_t start = 0;
    // Every line of a message carries the port, so that a log can be sorted.
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        std::fprintf(err_, "%s%s\n", prefix.c_str(), ShownText(part, false).c_str());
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
    for (const PortJob& job : jobs_) std::fprintf(err_, "\033[K%s\n", StateLine(job).c_str());
    drawn_ = true;
    changed_ = false;
    std::fflush(err_);
}

void ManyPortsView::Erase() {
    if (!drawn_) return;
    // Back to the first of the port lines, and clear from there down.
    std::fprintf(err_, "\033[%zuA\r\033[J", jobs_.size());
    drawn_ = false;
}

void ManyPortsView::Refresh(Clock::time_point now, int columns) {
    if (mode_ != Mode::kTerminal || (!changed_ && columns == columns_)) return;
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    Erase();
    columns_ = columns;
    Draw();
}

int ManyPortsView::Finish() {
    if (mode_ == Mode::kTerminal) {
        // The port lines, drawn a last time, are the summary per port.
        Erase();
        Draw();
    } else {
        for (const PortJob& job : jobs_) {
            std::fprintf(err_, "%s: %s\n", ShownText(job.port, false).c_str(),
                         ShownText(ResultText(job), false).c_str());
        }
    }
    std::fprintf(err_, "%s\n", ShownText(TotalLine(jobs_), false).c_str());
    std::fflush(err_);
    return WorstStatus(jobs_);
}

}  // namespace velstro::cli

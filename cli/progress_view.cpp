#include "cli/progress_view.h"

#include "cli/progress_line.h"
#include "engine/phase_text.h"

namespace velstro::cli {

void ProgressView::Phase(int phase) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* text = PhaseText(phase);
    if (text == nullptr || phase == phase_) return;
    phase_ = phase;
    shownPercent_ = 0;
    if (!CountingPhase(phase)) {
        ShowLocked(text);
        return;
    }
    if (mode_ == Mode::kTerminal) {
        PhaseProgress start;
        start.phase = phase;
        ShowLocked(ProgressLine(text, start));
    } else {
        ShowLocked(std::string(text) + " 0%");
    }
}

void ProgressView::Progress(const PhaseProgress& progress) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* text = PhaseText(progress.phase);
    if (text == nullptr || progress.phase != phase_ || !CountingPhase(progress.phase)) return;
    if (mode_ == Mode::kTerminal) {
        ShowLocked(ProgressLine(text, progress));
        return;
    }
    // Plain lines only at each tenth, so a log stays short.
    if (progress.percent / 10 == shownPercent_ / 10) return;
    shownPercent_ = progress.percent;
    ShowLocked(std::string(text) + " " + std::to_string(progress.percent) + "%");
}

void ProgressView::Message(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineOpen_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", text.c_str());
    lineOpen_ = false;
    // The line goes on below the message.
    if (mode_ == Mode::kTerminal && !line_.empty()) {
        std::fprintf(out_, "%s", line_.c_str());
        lineOpen_ = true;
    }
    std::fflush(out_);
}

void ProgressView::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

void ProgressView::ShowLocked(std::string line) {
    if (mode_ == Mode::kQuiet) return;
    if (mode_ == Mode::kTerminal && line == line_ && lineOpen_) return;
    line_ = std::move(line);
    if (mode_ == Mode::kTerminal) {
        std::fprintf(out_, "\r\033[K%s", line_.c_str());
        lineOpen_ = true;
    } else {
        std::fprintf(out_, "%s\n", line_.c_str());
    }
    std::fflush(out_);
}

}  // namespace velstro::cli

#include "cli/progress_view.h"

#include "cli/console.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"

namespace velstro::cli {

void ProgressView::Phase(int phase) {
    platform::MutexLock lock(mutex_);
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
        ShowLocked(ProgressLine(text, start, TerminalColumns()));
    } else {
        ShowLocked(std::string(text) + " 0%");
    }
}

void ProgressView::Progress(const PhaseProgress& progress) {
    platform::MutexLock lock(mutex_);
    const char* text = PhaseText(progress.phase);
    if (text == nullptr || progress.phase != phase_ || !CountingPhase(progress.phase)) return;
    if (mode_ == Mode::kTerminal) {
        ShowLocked(ProgressLine(text, progress, TerminalColumns()));
        return;
    }
    // Plain lines only at each tenth, so a log stays short.
    if (progress.percent / 10 == shownPercent_ / 10) return;
    shownPercent_ = progress.percent;
    ShowLocked(std::string(text) + " " + std::to_string(progress.percent) + "%");
}

void ProgressView::Message(const std::string& text) {
    platform::MutexLock lock(mutex_);
    if (lineOpen_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", ShownText(text).c_str());
    lineOpen_ = false;
    // The line goes on below the message.
    if (mode_ == Mode::kTerminal && !line_.empty()) {
        std::fprintf(out_, "%s", line_.c_str());
        lineOpen_ = true;
    }
    std::fflush(out_);
}

void ProgressView::Finish() {
    platform::MutexLock lock(mutex_);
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

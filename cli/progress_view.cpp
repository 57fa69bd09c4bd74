/*
 * Draws the job's phases and progress. Each call takes the mutex; ShowLocked then redraws the open
 * terminal line, prints a plain line, or does nothing when quiet. Message and Failure print even
 * when quiet. Once Failure sets ended_, Phase and Progress draw nothing more.
 */
#include "cli/progress_view.h"

#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"

namespace velstro::cli {

void ProgressView::Phase(int phase) {
    platform::MutexLock lock(mutex_);
    const char* text = PhaseText(phase);
    // A repeated or unnamed phase draws nothing; a new one restarts the plain percentage at 0.
    if (ended_ || text == nullptr || phase == phase_) return;
    phase_ = phase;
    shownPercent_ = 0;
    if (!CountingPhase(phase)) {
        ShowLocked(text);
        return;
    }
    if (mode_ == Mode::kTerminal) {
        PhaseProgress start;
        start.phase = phase;
        ShowLocked(ProgressLine(text, start, columns_()));
    } else {
        ShowLocked(std::string(text) + " 0%");
    }
}

void ProgressView::Progress(const PhaseProgress& progress) {
    platform::MutexLock lock(mutex_);
    const char* text = PhaseText(progress.phase);
    if (ended_ || text == nullptr || progress.phase != phase_ || !CountingPhase(progress.phase)) {
        return;
    }
    if (mode_ == Mode::kTerminal) {
        ShowLocked(ProgressLine(text, progress, columns_()));
        return;
    }
    // Plain lines only at each tenth, so a log stays short.
    if (progress.percent / 10 == shownPercent_ / 10) return;
    shownPercent_ = progress.percent;
    ShowLocked(std::string(text) + " " + std::to_string(progress.percent) + "%");
}

void ProgressView::Message(const std::string& text) {
    platform::MutexLock lock(mutex_);
    ClearLineLocked();
    PrintLocked(text);
    // The line goes on below the message.
    if (mode_ == Mode::kTerminal && !ended_ && !line_.empty()) {
        std::fputs(line_.c_str(), out_);
        lineOpen_ = true;
    }
    std::fflush(out_);
}

void ProgressView::Failure(const std::string& text) {
    platform::MutexLock lock(mutex_);
    ended_ = true;
    // The line is closed with a newline rather than cleared, so it stays above the failure.
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    PrintLocked(text);
    std::fflush(out_);
}

void ProgressView::Finish() {
    platform::MutexLock lock(mutex_);
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

void ProgressView::PrintLocked(const std::string& text) {
    std::fprintf(out_, "%s\n", ShownText(text).c_str());
}

// A terminal made narrower than the line wraps it over several rows (one
// that reflows, as most do), with the cursor on the last: each row goes.
void ProgressView::ClearLineLocked() {
    if (!lineOpen_) return;
    // Returns to the first column and erases the row the cursor is on.
    std::fputs("\r\033[K", out_);
    const int columns = columns_();
    const auto width = static_cast<int>(line_.size());
    // A 170-character line in 80 columns filled three rows, so the cursor climbs (170 - 1) / 80 =
    // 2 rows and erases each one.
    for (int row = columns > 0 && width > columns ? (width - 1) / columns : 0; row > 0; --row) {
        std::fputs("\033[A\033[K", out_);
    }
    lineOpen_ = false;
}

void ProgressView::ShowLocked(std::string line) {
    if (mode_ == Mode::kQuiet) return;
    // An unchanged open line is not written again.
    if (mode_ == Mode::kTerminal && line == line_ && lineOpen_) return;
    if (mode_ == Mode::kTerminal) {
        ClearLineLocked();
        line_ = std::move(line);
        std::fputs(line_.c_str(), out_);
        lineOpen_ = true;
    } else {
        // Plain mode keeps line_ too, but never clears or redraws it.
        line_ = std::move(line);
        std::fprintf(out_, "%s\n", line_.c_str());
    }
    std::fflush(out_);
}

}  // namespace velstro::cli

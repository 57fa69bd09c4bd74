#include "cli/progress_view.h"

#include "engine/phase_text.h"

namespace velstro::cli {

namespace {

bool Counts(int phase) {
    return phase == 4 || phase == 5 || phase == 7;
}

}  // namespace

void ProgressView::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    phase_ = 1;
    line_ = PhaseText(2);
    DrawLocked();
}

void ProgressView::Update(int phase, int progress) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* text = PhaseText(phase);
    if (text == nullptr) return;
    int percent = progress / 100;
    if (phase == phase_ && (!Counts(phase) || percent == shownPercent_)) return;
    // Plain lines only at each tenth, so a log stays short.
    if (!terminal_ && phase == phase_ && percent / 10 == shownPercent_ / 10) return;
    bool newPhase = phase != phase_;
    phase_ = phase;
    if (newPhase && !Counts(phase) && line_ == text) return;
    shownPercent_ = percent;
    line_ = text;
    if (Counts(phase) && !newPhase) line_ += " " + std::to_string(percent) + "%";
    if (Counts(phase) && newPhase) line_ += " 0%";
    DrawLocked();
}

void ProgressView::Message(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineOpen_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", text.c_str());
    lineOpen_ = false;
    if (terminal_ && !line_.empty()) DrawLocked();
    std::fflush(out_);
}

void ProgressView::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

void ProgressView::DrawLocked() {
    if (terminal_) {
        std::fprintf(out_, "\r\033[K%s", line_.c_str());
        lineOpen_ = true;
    } else {
        std::fprintf(out_, "%s\n", line_.c_str());
    }
    std::fflush(out_);
}

}  // namespace velstro::cli

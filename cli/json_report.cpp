#include "cli/json_report.h"

#include "cli/json_text.h"
#include "engine/phase_text.h"

namespace velstro::cli {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

}  // namespace

double JsonReport::SecondsLocked() const {
    return SecondsAt(Clock::now());
}

double JsonReport::SecondsAt(Clock::time_point when) const {
    return std::chrono::duration<double>(when - start_).count();
}

void JsonReport::WriteLocked(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void JsonReport::Phase(int phase, Clock::time_point when) {
    platform::MutexLock lock(mutex_);
    const char* text = PhaseText(phase);
    WriteLocked(JsonObject()
                    .Add("event", "phase")
                    .Add("t", SecondsAt(when), 3)
                    .Add("phase", phase)
                    .Add("text", text != nullptr ? text : "")
                    .Text());
}

void JsonReport::Progress(const PhaseProgress& progress) {
    platform::MutexLock lock(mutex_);
    auto now = Clock::now();
    if (progressShown_ && now - lastProgress_ < kProgressInterval) return;
    progressShown_ = true;
    lastProgress_ = now;
    JsonObject o;
    o.Add("event", "progress").Add("t", SecondsLocked(), 3).Add("phase", progress.phase);
    o.Add("percent", progress.percent);
    if (progress.total > 0) {
        o.Add("done", progress.done).Add("total", progress.total).Add("unit", progress.unit);
    }
    if (progress.perSecond > 0) o.Add("per_second", progress.perSecond, 1);
    if (progress.secondsLeft >= 0) o.Add("seconds_left", progress.secondsLeft, 1);
    WriteLocked(o.Text());
}

void JsonReport::Message(const std::string& text, engine::MessageKind kind,
                         const std::string& detail, Clock::time_point when) {
    platform::MutexLock lock(mutex_);
    JsonObject o;
    o.Add("event", "message")
        .Add("t", SecondsAt(when), 3)
        .Add("kind", kind == engine::MessageKind::kInformation ? "information" : "error")
        .Add("text", text);
    if (!detail.empty()) o.Add("detail", detail);
    WriteLocked(o.Text());
}

void JsonReport::Hint(int phase, const std::string& text) {
    platform::MutexLock lock(mutex_);
    WriteLocked(JsonObject()
                    .Add("event", "hint")
                    .Add("t", SecondsLocked(), 3)
                    .Add("phase", phase)
                    .Add("text", text)
                    .Text());
}

void JsonReport::Warning(const std::string& text, Clock::time_point when) {
    platform::MutexLock lock(mutex_);
    WriteLocked(
        JsonObject().Add("event", "warning").Add("t", SecondsAt(when), 3).Add("text", text).Text());
}

void JsonReport::Result(int exitStatus, const std::string& outcome, const std::string& reason,
                        const std::string& signal) {
    platform::MutexLock lock(mutex_);
    JsonObject o;
    o.Add("event", "result").Add("t", SecondsLocked(), 3).Add("exit_status", exitStatus);
    o.Add("outcome", outcome);
    if (!signal.empty()) o.Add("signal", signal);
    if (!reason.empty()) o.Add("reason", reason);
    WriteLocked(o.Text());
}

}  // namespace velstro::cli

#include "cli/cli_job.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/console.h"
#include "cli/job_watch.h"
#include "cli/json_report.h"
#include "cli/line_trace.h"
#include "cli/observers.h"
#include "cli/progress_meter.h"
#include "cli/progress_view.h"
#include "cli/silence_meter.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"
#include "engine/upload_job.h"
#include "platform/end_signals.h"
#include "platform/file_access.h"
#include "platform/stdin_watch.h"
#include "platform/worker.h"

namespace velstro::cli {

namespace {

// How often the main thread shows what the job has told it.
constexpr int kRefreshMs = 50;
// Silence in a phase after which the person is told what to check.
constexpr double kHintSeconds = 5;
// The most one gap between two silence checks counts: a host that was stopped
// heard nothing and so learnt nothing of the device.
constexpr auto kSilenceStep = std::chrono::milliseconds(500);

using Clock = JobWatch::Clock;

ProgressView::Mode ViewMode(const CliOptions& options) {
    // The trace on standard error says it all, line by line.
    if (options.quiet || options.json || options.verbose) return ProgressView::Mode::kQuiet;
    return StderrIsTerminal() ? ProgressView::Mode::kTerminal : ProgressView::Mode::kPlain;
}

std::string PhaseName(int phase) {
    const char* text = PhaseText(phase);
    return text != nullptr ? std::string("\"") + text + "\"" : "phase " + std::to_string(phase);
}

std::string SecondsText(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", seconds);
    return buffer;
}

// The first line of a message is the system's own text; a second one, when
// there is one, says more.
std::pair<std::string, std::string> SplitMessage(const std::string& text) {
    auto newline = text.find('\n');
    if (newline == std::string::npos) return {text, {}};
    return {text.substr(0, newline), text.substr(newline + 1)};
}

// The job as this process runs it: the engine on the worker, and on the main
// thread the signals, the silence checks and everything shown.
class CliJob {
  public:
    explicit CliJob(const CliOptions& options)
        : options_(options),
          start_(Clock::now()),
          view_(stderr, ViewMode(options)),
          watch_(std::make_shared<JobWatch>()) {
        if (options.json) json_.emplace(stdout, start_);
        if (options.verbose || !options.logPath.empty())
            trace_ = std::make_shared<LineTrace>(start_);
    }

    ~CliJob() {
        if (log_ != nullptr) std::fclose(log_);
    }
    CliJob(const CliJob&) = delete;
    CliJob& operator=(const CliJob&) = delete;

    int Run() {
        if (!options_.logPath.empty()) {
            log_ = platform::CreateTextFile(options_.logPath);
            if (log_ == nullptr) {
                std::string text = "Cannot write the trace to " +
                                   ShownText(options_.logPath, false) + ": " + std::strerror(errno);
                view_.Message(text);
                if (json_) json_->Result(kExitUsage, "usage", text);
                return kExitUsage;
            }
        }
        // The loader is the default one in the working directory unless the
        // person names another.
        engine::JobRequest request{options_.loader.empty() ? kDefaultLoader : options_.loader,
                                   options_.image, options_.port, options_.imageFormat};
        if (trace_) {
            trace_->Note(std::string("velstro-cli ") + VELSTRO_VERSION_TEXT + ": port " +
                         ShownText(options_.port, false) + ", loader " +
                         ShownText(request.loader, false) + ", image " +
                         ShownText(options_.image, false));
        }
        engine::JobServices services = engine::RealServices();
        // The program ends from this thread once the worker has ended.
        services.endProgram = [this](int code) { endRequested_.store(code); };
        // Messages arrive once, through the observer: the watch queues them
        // and this thread shows them, in order, on a line of their own.
        std::shared_ptr<engine::JobObserver> observer = watch_;
        if (trace_) {
            observer = std::make_shared<Observers>(
                std::vector<std::shared_ptr<engine::JobObserver>>{watch_, trace_});
        }

        // Before the worker starts: the signals are then blocked in it too.
        platform::EndSignals signals;
        std::optional<platform::StdinWatch> parentWatch;
        if (options_.watchInput) parentWatch.emplace(signals);
        auto job = std::make_shared<engine::UploadJob>(std::move(request), std::move(services),
                                                       std::move(observer));
        std::atomic<bool> workerDone{false};
        std::atomic<bool> workerGone{false};
        if (!platform::StartWorker([job, &workerDone, &workerGone, &signals] {
                job->Run();
                workerDone.store(true);
                // The job's end is shown at once, not at the next refresh.
                signals.Wake();
                workerGone.store(true);
            })) {
            const char* text = "Cannot start the upload thread";
            view_.Message(text);
            if (json_) json_->Result(kExitFailed, "failed", text);
            return kExitFailed;
        }

        for (;;) {
            bool done = workerDone.load();
            int signal = signals.Wait(done ? 0 : kRefreshMs);
            if (signal != 0 && signal_ == 0 && !done) {
                signal_ = signal;
                job->Abort();
            }
            Show();
            silence_.Observe(Clock::now(), watch_->Answers());
            if (signal_ == 0 && !timedOut_) CheckSilence(*job);
            if (done) break;
        }
        // signals lives in this frame: the worker's last touch of it first.
        while (!workerGone.load()) std::this_thread::yield();
        Show();
        view_.Finish();
        if (signal_ != 0) view_.Failure(CancelText());
        int status = Result();
        if (trace_) {
            trace_->Note("end: exit status " + std::to_string(status));
            FlushTrace();
        }
        return status;
    }

  private:
    // A trace that cannot be written stops being written; the job goes on.
    void FlushTrace() {
        const std::string text = trace_->Take();
        if (text.empty()) return;
        if (log_ != nullptr && !logFailed_) {
            std::fwrite(text.data(), 1, text.size(), log_);
            if (std::fflush(log_) != 0 || std::ferror(log_) != 0) {
                logFailed_ = true;
                view_.Message("Cannot write the trace to " + ShownText(options_.logPath, false) +
                              "; the job goes on");
            }
        }
        if (options_.verbose) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        }
    }

    void Show() {
        if (trace_) FlushTrace();
        for (JobWatch::Event& e : watch_->TakeEvents()) {
            if (e.kind == JobWatch::Event::Kind::kPhase) {
                view_.Phase(e.phase);
                if (PhaseText(e.phase) != nullptr) lastPhase_ = e.phase;
                if (e.phase == kPhaseSendingLoader) flashAtStake_ = true;
                if (json_ && PhaseText(e.phase) != nullptr) json_->Phase(e.phase, e.when);
                meter_.emplace(watch_->LoaderLength());
                hinted_ = false;
            } else if (e.kind == JobWatch::Event::Kind::kNotice) {
                view_.Message(e.text);
                if (json_) json_->Warning(e.text, e.when);
            } else {
                ShowMessage(e);
            }
        }
        ShowProgress();
    }

    void ShowMessage(const JobWatch::Event& e) {
        auto [text, detail] = SplitMessage(e.text);
        // A warning ends the job; an information goes with it on its way.
        // Its second line, when there is one, says why ("Port Open Error"
        // included: the engine adds the port's reason). The detail is one
        // line that may name a file or a port: a line break in the name must
        // not break the line.
        const std::string shown = detail.empty() ? text : text + "\n" + ShownText(detail, false);
        if (e.messageKind == engine::MessageKind::kWarning) {
            view_.Failure(shown);
        } else {
            view_.Message(shown);
        }
        if (e.messageKind == engine::MessageKind::kWarning) lastFailure_ = detail;
        if (json_) json_->Message(text, e.messageKind, detail, e.when);
    }

    void ShowProgress() {
        int phase = watch_->Phase();
        if (!CountingPhase(phase) || !meter_) return;
        double now = std::chrono::duration<double>(Clock::now() - start_).count();
        PhaseProgress p = meter_->Measure(phase, watch_->Progress(), watch_->WrittenIn(phase), now);
        view_.Progress(p);
        if (json_) json_->Progress(p);
    }

    // A device that never answers would leave the person looking at
    // "Connecting..." for ever: after a while say what to check, and with
    // --timeout end the wait.
    void CheckSilence(engine::UploadJob& job) {
        int phase = watch_->Phase();
        if (phase < kPhaseSynchronising || phase == kPhaseFinished || watch_->AwaitingReply()) {
            return;
        }
        if (options_.timeoutSeconds > 0 && silence_.Exceeds(options_.timeoutSeconds)) {
            timedOut_ = true;
            std::string text = "No answer from the device for " +
                               SecondsText(options_.timeoutSeconds) + " s while " +
                               PhaseName(phase) + ": the job was stopped (--timeout).";
            view_.Failure(text);
            lastFailure_ = text;
            if (json_) json_->Message(text, engine::MessageKind::kWarning, "", Clock::now());
            job.Abort();
            return;
        }
        if (!hinted_ && silence_.Exceeds(kHintSeconds)) {
            hinted_ = true;
            std::string port = watch_->PortPath();
            std::string text = "No answer from the device for " + SecondsText(kHintSeconds) +
                               " s while " + PhaseName(phase) +
                               ": check that it is powered and in boot mode, the TX/RX "
                               "wiring and ground, and that " +
                               (port.empty() ? options_.port : port) + " is its port.";
            view_.Message(ShownText(text, false));
            if (json_) json_->Hint(phase, text);
        }
    }

    // Ctrl-C must not leave the person guessing what became of the device.
    std::string CancelText() const {
        std::string text = std::string("Cancelled (") + platform::SignalName(signal_) + ")";
        if (lastPhase_ == 0)
            return text + " before the port was opened: the device was not touched.";
        text += " while " + PhaseName(lastPhase_);
        // Once the loader goes, it may erase the flash on its own.
        if (!flashAtStake_) return text + ": the device's flash was not touched.";
        return text + ": the device's flash may be erased or half written; run the upload again.";
    }

    int Result() {
        int status = kExitFailed;
        std::string outcome = "failed";
        std::string reason = lastFailure_;
        std::string signalName;
        if (endRequested_.load() >= 0) {
            status = endRequested_.load();
            // The engine's "Port Open Error" carries the port's reason, the
            // last failure shown.
            outcome = "port-error";
        } else if (signal_ != 0) {
            status = platform::ExitStatusForSignal(signal_);
            outcome = "interrupted";
            signalName = platform::SignalName(signal_);
            reason.clear();
        } else if (timedOut_) {
            outcome = "timeout";
        } else if (watch_->Phase() == kPhaseFinished) {
            status = kExitDone;
            outcome = "done";
            reason.clear();
        }
        if (json_) json_->Result(status, outcome, reason, signalName);
        return status;
    }

    const CliOptions& options_;
    const Clock::time_point start_;
    ProgressView view_;
    std::optional<JsonReport> json_;
    std::shared_ptr<JobWatch> watch_;
    std::shared_ptr<LineTrace> trace_;
    std::FILE* log_ = nullptr;
    bool logFailed_ = false;
    std::optional<ProgressMeter> meter_;
    SilenceMeter silence_{kSilenceStep};
    std::atomic<int> endRequested_{-1};
    int signal_ = 0;
    bool timedOut_ = false;
    bool hinted_ = false;
    int lastPhase_ = 0;  // the last phase with a text of its own
    bool flashAtStake_ = false;
    std::string lastFailure_;
};

}  // namespace

int RunUploadJob(const CliOptions& options) {
    return CliJob(options).Run();
}

}  // namespace velstro::cli

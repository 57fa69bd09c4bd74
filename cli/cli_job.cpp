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
#include "cli/job_state.h"
#include "cli/job_watch.h"
#include "cli/jobs_view.h"
#include "cli/json_report.h"
#include "cli/line_trace.h"
#include "cli/observers.h"
#include "cli/progress_meter.h"
#include "cli/silence_meter.h"
#include "cli/terminal_text.h"
#include "engine/phase_text.h"
#include "engine/upload_job.h"
#include "platform/console_text.h"
#include "platform/end_signals.h"
#include "platform/file_access.h"
#include "platform/stdin_watch.h"
#include "platform/worker.h"

namespace velstro::cli {

namespace {

// How often the main thread shows what the job has told it.
constexpr int kRefreshMs = 50;
// Progress goes out at most ten times a second.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// Silence in a phase after which the person is told what to check.
constexpr double kHintSeconds = 5;
// The most one gap between two silence checks counts: a host that was stopped
// heard nothing and so learnt nothing of the device.
constexpr auto kSilenceStep = std::chrono::milliseconds(500);

using Clock = JobWatch::Clock;
using Kind = JobEvent::Kind;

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
    CliJob(const CliOptions& options, const StoreOpener& openStore)
        : options_(options),
          openStore_(openStore),
          start_(Clock::now()),
          view_(stderr, stdout, ViewMode(options.quiet, options.json, options.verbose),
                {options.port}, TerminalColumns()),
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
        // Before the port: a station must not flash a board it cannot record.
        if (!options_.recordTarget.empty() && !OpenRecord(request)) return kExitFailed;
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
        if (signal_ != 0) {
            view_.Failure(CancelText());
            if (recorder_) recorder_->Message(CancelText(), {});
        }
        if (recorder_) recorder_->Files(job->Files());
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
                const std::string said =
                    "Cannot write the trace to " + options_.logPath + "; the job goes on";
                // Once the result is told, the job tells nothing more.
                if (view_.Jobs().front().result) {
                    view_.Message(ShownText(said, false));
                } else {
                    view_.Apply(
                        0,
                        JobEvent{.kind = Kind::kWarning, .t = Seconds(Clock::now()), .text = said});
                }
            }
        }
        if (options_.verbose) {
            platform::WriteText(stderr, text);
            std::fflush(stderr);
        }
    }

    double Seconds(Clock::time_point when) const {
        return std::chrono::duration<double>(when - start_).count();
    }

    void Show() {
        if (trace_) FlushTrace();
        for (JobWatch::Event& e : watch_->TakeEvents()) {
            const double t = Seconds(e.when);
            if (recorder_ && e.kind == JobWatch::Event::Kind::kPhase)
                recorder_->Phase(e.phase, e.when);
            if (e.kind == JobWatch::Event::Kind::kPhase) {
                if (const char* text = PhaseText(e.phase); text != nullptr) {
                    view_.Apply(
                        0, JobEvent{.kind = Kind::kPhase, .t = t, .phase = e.phase, .text = text});
                }
                meter_.emplace(watch_->LoaderLength());
                hinted_ = false;
            } else if (e.kind == JobWatch::Event::Kind::kNotice) {
                view_.Apply(0, JobEvent{.kind = Kind::kWarning, .t = t, .text = e.text});
            } else {
                // Its second line, when there is one, says why ("Port Open
                // Error" included: the engine adds the port's reason).
                auto [text, detail] = SplitMessage(e.text);
                if (recorder_) recorder_->Message(text, detail);
                view_.Apply(0, JobEvent{.kind = Kind::kMessage,
                                        .t = t,
                                        .text = text,
                                        .detail = detail,
                                        .error = e.messageKind == engine::MessageKind::kWarning});
            }
        }
        ShowProgress();
        view_.Refresh(Clock::now(), TerminalColumns());
    }

    void ShowProgress() {
        int phase = watch_->Phase();
        if (!CountingPhase(phase) || !meter_) return;
        const Clock::time_point now = Clock::now();
        PhaseProgress p =
            meter_->Measure(phase, watch_->Progress(), watch_->WrittenIn(phase), Seconds(now));
        if (progressShown_ && now - lastProgress_ < kProgressInterval) return;
        progressShown_ = true;
        lastProgress_ = now;
        view_.Apply(
            0, JobEvent{.kind = Kind::kProgress, .t = Seconds(now), .phase = phase, .progress = p});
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
                               ShortNumber(options_.timeoutSeconds) + " s while " +
                               PhaseName(phase) + ": the job was stopped (--timeout).";
            if (recorder_) recorder_->Message(text, {});
            view_.Apply(0, JobEvent{.kind = Kind::kMessage,
                                    .t = Seconds(Clock::now()),
                                    .text = text,
                                    .error = true});
            job.Abort();
            return;
        }
        if (!hinted_ && silence_.Exceeds(kHintSeconds)) {
            hinted_ = true;
            std::string port = watch_->PortPath();
            std::string text = "No answer from the device for " + ShortNumber(kHintSeconds) +
                               " s while " + PhaseName(phase) +
                               ": check that it is powered and in boot mode, the TX/RX "
                               "wiring and ground, and that " +
                               (port.empty() ? options_.port : port) + " is its port.";
            view_.Apply(
                0,
                JobEvent{
                    .kind = Kind::kHint, .t = Seconds(Clock::now()), .phase = phase, .text = text});
        }
    }

    std::string CancelText() const { return cli::CancelText(view_.Jobs().front(), signal_); }

    // The store, opened before anything of the job; false when the job must
    // not run without it.
    bool OpenRecord(const engine::JobRequest& request) {
        std::string error;
        std::unique_ptr<records::RecordStore> store = openStore_(options_.recordTarget, error);
        if (store) {
            recorder_.emplace(std::move(store), request, start_);
            return true;
        }
        const std::string text = UnreachableStoreText(ShownRecordTarget(options_.recordTarget),
                                                      error, options_.recordOptional);
        if (options_.recordOptional) {
            view_.Apply(0,
                        JobEvent{.kind = Kind::kWarning, .t = Seconds(Clock::now()), .text = text});
            return true;
        }
        view_.Message(ShownText(text, false));
        if (json_) json_->Result(kExitFailed, "failed", text);
        return false;
    }

    // Writes the job's row before its result is told. A row that cannot be
    // written is said; without --record-optional a flashed device's job
    // then does not end with 0, so a line stops for the board it lost.
    void Record(JobResult& result) {
        std::string error;
        if (recorder_->Finish(result, error)) return;
        const bool flashed = result.exitStatus == kExitDone;
        std::string text = "Cannot write the job's record to " +
                           ShownRecordTarget(options_.recordTarget) + ": " + error;
        if (flashed) text += "; the device WAS flashed";
        view_.Apply(0, JobEvent{.kind = Kind::kWarning, .t = Seconds(Clock::now()), .text = text});
        if (flashed && !options_.recordOptional) {
            result.exitStatus = kExitFailed;
            result.outcome = "failed";
            result.reason = "the device was flashed, but its record could not be written";
        }
    }

    // The job's result, told last; the program's exit status follows from it.
    int Result() {
        JobEvent e{.kind = Kind::kResult, .t = Seconds(Clock::now())};
        e.result = RunResult(
            view_.Jobs().front(),
            JobEnd{.endStatus = endRequested_.load(), .signal = signal_, .timedOut = timedOut_});
        if (recorder_) Record(e.result);
        view_.Apply(0, e);
        return WorstStatus(view_.Jobs());
    }

    const CliOptions& options_;
    const StoreOpener& openStore_;
    std::optional<JobRecorder> recorder_;
    const Clock::time_point start_;
    JobsView view_;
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
    bool progressShown_ = false;
    Clock::time_point lastProgress_{};
};

}  // namespace

int RunUploadJob(const CliOptions& options, const StoreOpener& openStore) {
    return CliJob(options, openStore).Run();
}

}  // namespace velstro::cli

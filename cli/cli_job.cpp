#include "cli/cli_job.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/console.h"
#include "cli/json_report.h"
#include "cli/port_watch.h"
#include "cli/progress_meter.h"
#include "cli/progress_view.h"
#include "engine/messages.h"
#include "engine/phase_text.h"
#include "engine/upload_job.h"
#include "platform/open_failure_text.h"
#include "platform/services.h"
#include "platform/worker.h"

namespace velstro::cli {

namespace {

constexpr int kPollMs = 50;
constexpr const char* kDefaultLoader = "h8s_user.bin";

// The loader's length for the progress's "bytes to send"; 0 when unknown,
// and then the engine reports the file's trouble itself.
std::int64_t LoaderLength(const CliOptions& options) {
    std::error_code ec;
    auto size = std::filesystem::file_size(PickName(options.loader, kDefaultLoader), ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

ProgressView::Mode ViewMode(const CliOptions& options) {
    if (options.quiet || options.json) return ProgressView::Mode::kQuiet;
    return StderrIsTerminal() ? ProgressView::Mode::kTerminal : ProgressView::Mode::kPlain;
}

}  // namespace

int RunUploadJob(const CliOptions& options) {
    const auto start = JsonReport::Clock::now();
    ProgressView view(stderr, ViewMode(options));
    std::optional<JsonReport> json;
    if (options.json) json.emplace(stdout, start);
    PortWatch watch;
    std::atomic<int> endRequested{-1};

    platform::Services services = platform::RealServices();
    services.openPort = watch.Wrap(services.openPort);
    services.showMessage = [&view, &json, &watch](const std::string& text,
                                                  platform::MessageKind kind) {
        view.Message(text);
        if (json) json->Message(text, kind);
        // The engine only knows that the open failed; the person needs why.
        if (text == engine::text::kPortOpenError) {
            std::string reason = platform::DescribeOpenFailure(watch.LastFailure());
            if (!reason.empty()) view.Message(reason);
        }
    };
    // The program ends from this thread once the worker has ended.
    services.endProgram = [&endRequested](int code) { endRequested.store(code); };
    platform::InstallServices(services);

    SignalCatcher signals;
    CRomUploader uploader;
    uploader.SetLoaderFiles(options.loader, kDefaultLoader);
    uploader.SetApplicationFiles(options.image, "");
    uploader.SetPort(options.port);
    view.Start();
    std::atomic<bool> workerDone{false};
    if (!platform::StartIdleWorker([&uploader, &workerDone] {
            UploadThreadProc(&uploader);
            workerDone.store(true);
        })) {
        platform::InstallServices(platform::RealServices());
        const char* text = "Cannot start the upload thread";
        view.Message(text);
        if (json) json->Result(kExitFailed, "failed", text);
        return kExitFailed;
    }

    ProgressMeter meter(LoaderLength(options));
    int shownPhase = kPhaseIdle;
    auto report = [&] {
        int progress = 0;
        int phase = uploader.GetStatus(progress);
        if (phase != shownPhase) {
            for (int passed : PhasesPassed(shownPhase, phase)) {
                view.Phase(passed);
                if (json && PhaseText(passed) != nullptr) json->Phase(passed);
            }
            shownPhase = phase;
        }
        if (CountingPhase(phase)) {
            double now = std::chrono::duration<double>(JsonReport::Clock::now() - start).count();
            PhaseProgress p = meter.Measure(phase, progress, watch.BytesWrittenIn(phase), now);
            view.Progress(p);
            if (json) json->Progress(p);
        }
        return phase;
    };

    bool interrupted = false;
    for (;;) {
        report();
        if (workerDone.load()) break;
        if (signals.Wait(kPollMs) && !interrupted) {
            interrupted = true;
            uploader.Abort();
        }
    }
    int phase = report();
    view.Finish();
    // The installed services refer to this frame's view.
    platform::InstallServices(platform::RealServices());

    int status = kExitFailed;
    std::string outcome = "failed";
    std::string reason;
    if (endRequested.load() >= 0) {
        status = endRequested.load();
        outcome = "port-error";
        reason = platform::DescribeOpenFailure(watch.LastFailure());
    } else if (interrupted) {
        status = kExitInterrupted;
        outcome = "interrupted";
    } else if (phase == kPhaseFinished) {
        status = kExitDone;
        outcome = "done";
    }
    if (json) json->Result(status, outcome, reason);
    return status;
}

}  // namespace velstro::cli

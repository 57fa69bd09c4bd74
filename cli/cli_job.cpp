#include "cli/cli_job.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "cli/progress_view.h"
#include "engine/upload_job.h"
#include "platform/services.h"
#include "platform/unique_fd.h"
#include "platform/worker.h"

namespace velstro::cli {

namespace {

constexpr int kPollMs = 50;
constexpr const char* kDefaultLoader = "h8s_user.bin";

// The signal handler only writes a byte to this pipe.
int g_signalPipe = -1;

extern "C" void OnSignal(int) {
    if (g_signalPipe >= 0) {
        char b = 1;
        (void)!::write(g_signalPipe, &b, 1);
    }
}

// Installs the handlers for the life of one job and takes them down after.
class SignalCatcher {
  public:
    SignalCatcher() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_.reset(fds[0]);
            write_.reset(fds[1]);
            g_signalPipe = fds[1];
        }
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &oldInt_);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~SignalCatcher() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        g_signalPipe = -1;
    }
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    // Waits up to timeoutMs; true when a signal came.
    bool Wait(int timeoutMs) {
        pollfd fd{read_.get(), POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) return false;
        char b;
        while (::read(read_.get(), &b, 1) > 0) {
        }
        return true;
    }

  private:
    platform::UniqueFd read_;
    platform::UniqueFd write_;
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace

int RunUploadJob(const CliOptions& options) {
    ProgressView view(stderr, ::isatty(STDERR_FILENO) == 1);
    std::atomic<int> endRequested{-1};

    platform::Services services = platform::RealServices();
    services.showMessage = [&view](const std::string& text, platform::MessageKind) {
        view.Message(text);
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
        view.Message("Cannot start the upload thread");
        return kExitFailed;
    }

    bool interrupted = false;
    for (;;) {
        int progress = 0;
        int phase = uploader.GetStatus(progress);
        view.Update(phase, progress);
        if (workerDone.load()) break;
        if (signals.Wait(kPollMs) && !interrupted) {
            interrupted = true;
            uploader.Abort();
        }
    }
    int progress = 0;
    int phase = uploader.GetStatus(progress);
    view.Update(phase, progress);
    view.Finish();
    // The installed services refer to this frame's view.
    platform::InstallServices(platform::RealServices());

    if (endRequested.load() >= 0) return endRequested.load();
    if (interrupted) return kExitInterrupted;
    return phase == kPhaseFinished ? kExitDone : kExitFailed;
}

}  // namespace velstro::cli

#include "ui/progress_dialog.h"

#include <utility>

#include "engine/phase_text.h"
#include "engine/upload_job.h"
#include "ui/engine_services.h"
#include "gui/core/message_box.h"
#include "gui/core/worker.h"
#include "res/resource.h"

namespace velstro::ui {

namespace {

constexpr unsigned kStatusPeriodMs = 50;
constexpr const char* kNotice = "Caution ! Don't power off during upload the Software.";
constexpr const char* kConnecting = "Connecting...";
// While an earlier job's box is open, that job holds the engine and this
// one waits for the user to close the box.
constexpr const char* kWaitForEarlierBox = "Waiting for the last message...";
// The loader that the device runs; looked for in the working directory.
constexpr const char* kLoaderFile = "h8s_user.bin";

}  // namespace

ProgressDialog::ProgressDialog(std::string imagePath, std::string imageName, std::string port)
    : dialog_(IDD_CHECKBOX),
      imagePath_(std::move(imagePath)),
      imageName_(std::move(imageName)),
      port_(std::move(port)) {
    dialog_.On(gui::kIdOk, [this] { Start(); });
    dialog_.On(gui::kIdCancel, [this] { Cancel(); });
}

void ProgressDialog::Start() {
    if (lastPhase_ != 0) return;  // one job per dialog

    dialog_.StartTimer(kStatusPeriodMs, [this] { Tick(); });
    dialog_.SetText(IDC_PHASE, kConnecting);
    dialog_.SetText(IDC_NOTICE, kNotice);
    dialog_.SetRange(IDC_PROGRESS, 0, kProgressFull);
    lastPhase_ = kPhaseIdle;

    // The chosen file's path stands for the image while the main dialog
    // still showed its name; else the name, looked for in the working folder.
    job_ = MakeGuiJob({.loader = kLoaderFile,
                       .image = imagePath_.empty() ? imageName_ : imagePath_,
                       .port = port_,
                       .format = loadfile::Format::kAuto});
    // The worker shares the job: it may outlive this dialog.
    worker_ = gui::StartWorker([job = job_] { job->Run(); });
    ShowWaitForEarlierJob();
}

void ProgressDialog::Cancel() {
    lastPhase_ = 0;
    if (job_) job_->Abort();
    dialog_.End(gui::kIdCancel);
}

void ProgressDialog::Tick() {
    if (lastPhase_ == 0 || ShowWaitForEarlierJob()) return;
    const auto [phase, progress] = job_->Status();
    if (phase == lastPhase_) {
        dialog_.SetPos(IDC_PROGRESS, progress);
    } else {
        // The progress read with a new phase may still be the previous
        // phase's, so this tick shows the phase only.
        lastPhase_ = phase;
        ShowPhase(phase);
    }
}

void ProgressDialog::ShowPhase(int phase) {
    // Idle is this job's own start, which an earlier job's last status read
    // just before it may have covered: it looks as right after OK.
    const char* text = phase == kPhaseIdle ? kConnecting : PhaseText(phase);
    if (text == nullptr) return;
    dialog_.SetText(IDC_PHASE, text);
    if (phase != kPhaseFinished) {
        dialog_.SetRange(IDC_PROGRESS, 0, kProgressFull);
        dialog_.SetPos(IDC_PROGRESS, 0);
    }
}

bool ProgressDialog::ShowWaitForEarlierJob() {
    const bool waiting = gui::WorkerBoxOpenBefore(worker_);
    const bool waitEnds = waitShown_ && !waiting;
    if (waiting && !waitShown_) {
        dialog_.SetText(IDC_PHASE, kWaitForEarlierBox);
        gui::BringWorkerBoxesToFront();
    } else if (waitEnds) {
        // The earlier job lets go; this one starts as after OK.
        dialog_.SetText(IDC_PHASE, kConnecting);
        lastPhase_ = kPhaseIdle;
    }
    waitShown_ = waiting;
    return waiting || waitEnds;
}

}  // namespace velstro::ui

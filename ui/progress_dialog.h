#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/upload_job.h"
#include "gui/core/dialog.h"

namespace velstro::ui {

// The progress dialog: OK starts one upload job, a 50 ms timer shows the
// job's phase and progress, Cancel aborts the job and ends the dialog. It
// never waits for the job's worker, which may outlive it.
class ProgressDialog {
  public:
    // The image's full path (empty: look for imageName in the working
    // folder), its name as the main dialog shows it, and the port.
    ProgressDialog(std::string imagePath, std::string imageName, std::string port);
    int RunModal() { return dialog_.RunModal(); }

  private:
    void Start();
    void Cancel();
    void Tick();
    void ShowPhase(int phase);
    // True when the tick is taken by the wait for an earlier job's box.
    bool ShowWaitForEarlierJob();

    gui::Dialog dialog_;
    std::string imagePath_;
    std::string imageName_;
    std::string port_;
    // The job OK started; null before.
    std::shared_ptr<engine::UploadJob> job_;
    // 0 while no job has been started from this dialog; then the phase code
    // shown last. So it is also the dialog's "started" flag.
    std::int32_t lastPhase_ = 0;
    // The worker that runs this dialog's job, and whether the dialog says
    // that the job waits for an earlier job's box.
    std::uint64_t worker_ = 0;
    bool waitShown_ = false;
};

}  // namespace velstro::ui

#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/scripted/script_step.h"
#include "gui/scripted/scripted_dialog.h"
#include "platform/mutex.h"

namespace velstro::gui::scripted {

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type;
    bool modal;  // shown by a call on the UI thread
};

struct StartedWorker {
    std::function<void()> body;
    int priority;
};

// A backend for tests: the test queues user actions before it opens a
// dialog, and the innermost modal loop consumes them in order. Whatever
// does not fit (a click in a box, a script that runs out while a dialog is
// open) is a fault: reported through onFault, and every loop then ends.
class ScriptedBackend : public Backend {
  public:
    ScriptedBackend();
    ~ScriptedBackend() override;

    // --- The script ---
    ScriptedBackend& Click(int id);
    ScriptedBackend& PressEnter();
    ScriptedBackend& PressEscape();
    ScriptedBackend& CloseBox();
    ScriptedBackend& Type(int id, std::string text);
    ScriptedBackend& Select(int id, std::string text);
    ScriptedBackend& Tick(int times = 1);
    ScriptedBackend& ChooseSystemMenu(unsigned commandId);
    ScriptedBackend& DismissBox();
    ScriptedBackend& DismissWorkerBox();
    ScriptedBackend& ChooseFile(std::string path);
    ScriptedBackend& CancelFileDialog();
    ScriptedBackend& AwaitPosted();
    ScriptedBackend& Inspect(std::function<void()> look);
    // The dialog is minimised, its client area width x height pixels, and
    // the window asks it to paint.
    ScriptedBackend& Minimise(int width, int height);
    bool ScriptDone() const { return script_.empty(); }

    // --- What happened ---
    std::function<void(const std::string&)> onFault;
    const std::vector<ShownBox>& Boxes() const { return boxes_; }
    const std::vector<FileDialogRequest>& FileDialogs() const { return fileDialogs_; }
    const std::vector<StartedWorker>& Workers() const { return workers_; }
    const std::vector<int>& DialogsOpened() const { return dialogsOpened_; }
    // The innermost open dialog, or nullptr.
    ScriptedDialog* TopDialog() const { return open_.empty() ? nullptr : open_.back(); }
    int PendingWorkerBoxes() const { return static_cast<int>(workerBoxes_.size()); }
    // The size of a large icon that SystemMetric reports.
    int iconSize = 32;

    // --- Backend ---
    std::unique_ptr<DialogPeer> CreateDialogWindow(DialogModel& model) override;
    int RunMessageBox(const MessageBoxRequest& request) override;
    void ShowMessageBox(const MessageBoxRequest& request, std::function<void(int)> done) override;
    std::optional<std::string> RunFileDialog(const FileDialogRequest& request) override;
    bool StartWorker(std::function<void()> body, int priority) override;
    void EndAllModalLoops() override;
    void WakeUiThread() override;
    int SystemMetric(int index) const override;

  private:
    friend class ScriptedDialog;
    // The next step for a loop; false when the loop must end.
    bool NextStep(ScriptStep& step, const std::string& where);
    // Steps that any loop may take; true when taken.
    bool PerformCommonStep(const ScriptStep& step);
    void Fault(const std::string& what);
    bool LoopsMustEnd() const;
    // Waits for a wake-up of the UI thread; false at the deadline.
    bool AwaitWake(std::chrono::steady_clock::time_point deadline) EXCLUDES(wakeMutex_);
    ScriptedBackend& Queue(ScriptStep::Kind kind, int id = 0, std::string text = {},
                           std::function<void()> look = {});
    void Opened(ScriptedDialog& dialog);
    void Closed(ScriptedDialog& dialog);

    std::deque<ScriptStep> script_;
    std::vector<ShownBox> boxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<StartedWorker> workers_;
    std::vector<int> dialogsOpened_;
    std::vector<ScriptedDialog*> open_;
    std::deque<std::function<void(int)>> workerBoxes_;
    int postsRun_ = 0;      // tasks run from the dispatcher so far
    int postsAwaited_ = 0;  // postsRun_ when the last AwaitPosted ended
    bool faulted_ = false;

    platform::Mutex wakeMutex_;
    platform::CondVar woken_;
    bool wakePending_ GUARDED_BY(wakeMutex_) = false;
};

}  // namespace velstro::gui::scripted
